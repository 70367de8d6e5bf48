#pragma once
// Process-wide, locked caches of decoded images and loaded fonts, shared by
// every graphics context of the process.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "igraphics/IBitmap.h"
#include "igraphics/ResourceLookup.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace iplug::igraphics::draw {

// The file names tried for an image at a target scale, with the scale each
// one holds: "%s@%dx%s" for the target scale, then for scale 3, then the
// plain name (scale 1).
std::vector<std::pair<std::string, int>> ScaledImageNames(const std::string& name, int targetScale);

// [main thread, locks the cache] The image for (name, targetScale): from the
// cache, or looked up name by name (each in every folder before the next name),
// decoded and, when found at another scale k, resampled by targetScale / k to
// the nearest pixel, then kept at `resolution` pixels per unit (0: the target
// scale; see BitmapImage). An image that is missing or cannot be decoded gives
// an empty bitmap and is not cached, so a file installed later is found.
IBitmap LoadBitmap(const std::string& name, int nStates, bool framesAreHorizontal, int targetScale,
                   const ResourceFolders& folders, int resolution = 0);

// [module exit, locks the cache] Drops the cache's references to its images;
// bitmaps still held elsewhere stay valid. A module that hosts unload and load
// again would otherwise keep every decoded image (tens of megabytes) per load.
// Fonts are kept: cairo may hold their faces, whose destructors live in the
// module.
void ReleaseCachedBitmaps();

// [any thread, locks the cache] The number of cached images.
std::size_t CachedBitmapCount();

// A loaded font: a cairo face and the vertical metrics (font units) that make a
// text exactly as tall as its size.
struct FontInfo {
    cairo_font_face_t* face = nullptr;                   // lives as long as the process
    double unitsPerEm = 0, ascender = 0, descender = 0;  // descender <= 0
    // The cairo font size that makes ascender - descender span `size`.
    double CairoSize(double size) const { return size * unitsPerEm / (ascender - descender); }
};

// [main thread, locks the cache] Loads the file through FreeType under the id.
// An id already loaded keeps its font and returns true. False when the file is
// missing or is not a font with usable metrics; nothing is stored then.
bool LoadFont(const std::string& id, const std::string& fileName, const ResourceFolders& folders);

// [main thread, locks the cache] The font under the id, or false.
bool FindFont(const std::string& id, FontInfo& info);

}  // namespace iplug::igraphics::draw
