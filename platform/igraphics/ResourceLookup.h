#pragma once
// Where resource files are looked for, and in which order: the bundle's
// Contents/Resources folder, then <music>/<shared sub-folder>/Resources, then
// the name as a path (absolute, or relative to the working directory).

#include <string>
#include <string_view>
#include <vector>

namespace iplug::igraphics {

struct ResourceFolders {
    std::string bundleResources;  // empty: not inside a bundle
    std::string musicFolder;      // empty: no Music folder
    std::string sharedSubfolder;  // e.g. "corvale"; empty: the Music place is skipped
};

// [main thread] The Resources folder of the bundle that holds this module,
// found from the module's own path (dladdr): <bundle>/Contents/<arch>/<name>.so
// gives <bundle>/Contents/Resources. Empty when the module does not sit in a
// bundle's Contents/<arch> folder (a test executable, for instance).
std::string BundleResourcesFolder();

// The XDG Music folder as user-dirs.dirs defines it. Only a value that is
// absolute or starts with "$HOME/" (or is "$HOME") counts; otherwise, or when
// the key is absent, it is <home>/Music. An empty home gives an empty result
// unless the file names an absolute folder.
std::string MusicFolderFromUserDirs(std::string_view userDirsText, const std::string& home);

// [main thread] Reads ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs; the
// home folder is $HOME, or the password database's entry when HOME is unset.
std::string DefaultMusicFolder();

// The folders the lookup tries for a name, in order (the empty ones left out),
// ending with "" for the name as a path.
std::vector<std::string> ResourceSearchFolders(const ResourceFolders& folders);

// The first existing regular file for name, or "" when none exists.
std::string LocateResource(const std::string& name, const ResourceFolders& folders);

}  // namespace iplug::igraphics
