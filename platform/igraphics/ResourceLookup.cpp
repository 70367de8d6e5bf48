/*
 * Finds resource files for this module. It derives the bundle's Resources folder from the loaded
 * module's own path and the Music folder from the XDG user-dirs file, then tries candidate folders
 * in a fixed order. DefaultMusicFolder only gathers the file's text and the home folder;
 * MusicFolderFromUserDirs parses that text without touching the file system. LocateResource walks
 * the list from ResourceSearchFolders and returns the first regular file found.
 */
#include "igraphics/ResourceLookup.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace iplug::igraphics {
namespace {

// "/a/b" gives "/a", and both "/a" and "b" give "", so a module directly under the root yields an
// empty folder.
std::string Parent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // No HOME: ask the password database, with a buffer of the size it suggests.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, so a fixed 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

}  // namespace

std::string BundleResourcesFolder() {
    Dl_info info{};
    // The address of a function in this module makes dladdr report the path of the shared object
    // that holds it.
    if (::dladdr(reinterpret_cast<void*>(&BundleResourcesFolder), &info) == 0 || !info.dli_fname)
        return {};
    const std::string archFolder = Parent(info.dli_fname);  // .../Contents/x86_64-linux
    const std::string contents = Parent(archFolder);
    // "/x/Contents/x86_64-linux/p.so" gives "/x/Contents/Resources"; any other layout gives "".
    if (archFolder.empty() || Leaf(contents) != "Contents")
        return {};
    return contents + "/Resources";
}

std::string MusicFolderFromUserDirs(std::string_view text, const std::string& home) {
    // Each accepted line overwrites found, so the last valid XDG_MUSIC_DIR line wins.
    std::string found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        constexpr std::string_view key = "XDG_MUSIC_DIR=";
        if (line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        // A trailing '\r' is stripped before the quote check, so a file with CRLF line ends still
        // parses.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value == "$HOME")
            found = home;
        else if (value.rfind("$HOME/", 0) == 0)
            found = home.empty() ? std::string{} : home + value.substr(5);
        else if (!value.empty() && value.front() == '/')
            found = value;
        else
            continue;  // not a form the file format allows: ignore the line
    }
    if (!found.empty())
        return found;
    return home.empty() ? std::string{} : home + "/Music";
}

std::string DefaultMusicFolder() {
    const std::string home = HomeFolder();
    std::string config;
    // A relative XDG_CONFIG_HOME is ignored and $HOME/.config is used.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (!home.empty())
        config = home + "/.config";
    std::string text;
    if (!config.empty()) {
        // A missing file leaves text empty, so the <home>/Music default applies.
        std::ifstream in(config + "/user-dirs.dirs");
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    return MusicFolderFromUserDirs(text, home);
}

std::vector<std::string> ResourceSearchFolders(const ResourceFolders& folders) {
    std::vector<std::string> result;
    if (!folders.bundleResources.empty())
        result.push_back(folders.bundleResources);
    if (!folders.musicFolder.empty() && !folders.sharedSubfolder.empty())
        result.push_back(folders.musicFolder + "/" + folders.sharedSubfolder + "/Resources");
    // The empty entry makes LocateResource try the name exactly as given.
    result.emplace_back();
    return result;
}

std::string LocateResource(const std::string& name, const ResourceFolders& folders) {
    if (name.empty())
        return {};
    for (const std::string& folder : ResourceSearchFolders(folders)) {
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (IsRegularFile(path))
            return path;
    }
    return {};
}

}  // namespace iplug::igraphics
