#include "draw/CairoResources.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace iplug::igraphics {

APIBitmap::APIBitmap(cairo_surface_t* surface, int scale)
: mSurface(surface),
  mWidth(cairo_image_surface_get_width(surface)),
  mHeight(cairo_image_surface_get_height(surface)),
  mScale(scale) {}

APIBitmap::~APIBitmap() { cairo_surface_destroy(mSurface); }

namespace draw {
namespace {

// The module that holds the toolkit stays loaded until the process ends, even
// when a host unloads it: the caches live as long as the process, cairo calls
// back into this code for the fonts' faces (their user-data destructor), and
// the libraries it brings in (cairo, pixman, FreeType, X11) keep global state
// that unloading them would leak or leave dangling. Pinned once, at load.
bool PinThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PinThisModule), &info) == 0 || !info.dli_fname) return false;
  // RTLD_NOLOAD: only takes a reference to the already loaded module.
  return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
[[maybe_unused]] const bool gModulePinned = PinThisModule();

struct BitmapCache {
  std::mutex lock;
  std::map<std::pair<std::string, int>, std::shared_ptr<const BitmapImage>> images;
};

// Created on first use and never destroyed: handles may outlive static destruction.
BitmapCache* gBitmapCache = nullptr;

BitmapCache& Bitmaps() {
  static auto* cache = gBitmapCache = new BitmapCache;
  return *cache;
}

// Surface that owns nothing on failure: null.
cairo_surface_t* DecodePNG(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
      cairo_image_surface_get_height(s) <= 0) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Resamples by factor to the nearest pixel; consumes src.
cairo_surface_t* Resample(cairo_surface_t* src, double factor) {
  const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  const int dw = std::max(1, int(std::lround(w * factor))), dh = std::max(1, int(std::lround(h * factor)));
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
  if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return nullptr;
  }
  cairo_t* cr = cairo_create(dst);
  cairo_scale(cr, double(dw) / w, double(dh) / h);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  cairo_surface_flush(dst);
  return dst;
}

// A copy of src (at pixel scale `from`) at the lower scale `to`. Where `to`
// divides `from`, each output pixel is the rounded mean of its block of
// premultiplied source pixels (a block cut by the edge averages what it
// has), which equals what drawing the source at 1 / factor with bilinear
// filtering shows on an aligned grid; otherwise cairo resamples.
cairo_surface_t* Reduce(cairo_surface_t* src, int from, int to) {
  if (from % to != 0) {
    cairo_surface_reference(src);
    return Resample(src, double(to) / from);
  }
  const int f = from / to;
  cairo_surface_flush(src);
  const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  const int dw = (w + f - 1) / f, dh = (h + f - 1) / f;
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
  if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dst);
    return nullptr;
  }
  const unsigned char* in = cairo_image_surface_get_data(src);
  unsigned char* out = cairo_image_surface_get_data(dst);
  const int inStride = cairo_image_surface_get_stride(src), outStride = cairo_image_surface_get_stride(dst);
  for (int y = 0; y < dh; ++y) {
    const int rows = std::min(f, h - y * f);
    auto* target = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y) * outStride);
    for (int x = 0; x < dw; ++x) {
      const int cols = std::min(f, w - x * f);
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (int r = 0; r < rows; ++r) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(in + std::ptrdiff_t(y * f + r) * inStride) + x * f;
        for (int c = 0; c < cols; ++c)
          for (int k = 0; k < 4; ++k) sum[k] += (row[c] >> (8 * k)) & 0xFFu;
      }
      const std::uint32_t n = std::uint32_t(rows * cols);
      std::uint32_t pixel = 0;
      for (int k = 0; k < 4; ++k) pixel |= ((sum[k] + n / 2) / n) << (8 * k);
      target[x] = pixel;
    }
  }
  cairo_surface_mark_dirty(dst);
  return dst;
}

struct FontCache {
  std::mutex lock;
  FT_Library library = nullptr;
  std::map<std::string, FontInfo> fonts;
};

FontCache& Fonts() {
  static auto* cache = new FontCache;  // never destroyed: cairo may still hold the faces
  return *cache;
}

const cairo_user_data_key_t kFaceKey{};

}  // namespace

std::vector<std::pair<std::string, int>> ScaledImageNames(const std::string& name, int targetScale) {
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = hasExt ? name.substr(0, dot) : name;
  const std::string ext = hasExt ? name.substr(dot) : std::string{};
  std::vector<std::pair<std::string, int>> names;
  for (int scale : {targetScale, 3}) {
    if (scale <= 1 || (scale == 3 && targetScale == 3 && !names.empty())) continue;
    names.emplace_back(base + "@" + std::to_string(scale) + "x" + ext, scale);
  }
  names.emplace_back(name, 1);
  return names;
}

IBitmap LoadBitmap(const std::string& name, int nStates, bool framesAreHorizontal, int targetScale,
                   const ResourceFolders& folders, int resolution) {
  if (name.empty() || targetScale < 1) return {};
  if (resolution < 1) resolution = targetScale;
  BitmapCache& cache = Bitmaps();
  std::lock_guard guard(cache.lock);
  const auto key = std::make_pair(name, targetScale);
  if (auto it = cache.images.find(key); it != cache.images.end())
    return IBitmap(it->second, nStates, framesAreHorizontal, name);

  for (const auto& [fileName, scale] : ScaledImageNames(name, targetScale)) {
    const std::string path = LocateResource(fileName, folders);
    if (path.empty()) continue;
    auto image = std::make_shared<const BitmapImage>(path, scale, targetScale);
    // Made now at the resolution asked for: a file that does not decode is
    // passed over like a missing one.
    if (!image->Pixels(resolution)) continue;
    cache.images.emplace(key, image);
    return IBitmap(std::move(image), nStates, framesAreHorizontal, name);
  }
  return {};
}

void ReleaseCachedBitmaps() {
  if (gBitmapCache == nullptr)  // never used: nothing to drop, and nothing to create now
    return;
  BitmapCache& cache = *gBitmapCache;
  std::lock_guard guard(cache.lock);
  cache.images.clear();
}

std::size_t CachedBitmapCount() {
  BitmapCache& cache = Bitmaps();
  std::lock_guard guard(cache.lock);
  return cache.images.size();
}

bool LoadFont(const std::string& id, const std::string& fileName, const ResourceFolders& folders) {
  if (id.empty()) return false;
  FontCache& cache = Fonts();
  std::lock_guard guard(cache.lock);
  if (cache.fonts.count(id)) return true;
  const std::string path = LocateResource(fileName, folders);
  if (path.empty()) return false;
  if (!cache.library && FT_Init_FreeType(&cache.library) != 0) {
    cache.library = nullptr;
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(cache.library, path.c_str(), 0, &face) != 0) return false;
  FontInfo info;
  info.unitsPerEm = face->units_per_EM;
  info.ascender = face->ascender;
  info.descender = face->descender;
  if (!(FT_IS_SCALABLE(face)) || info.unitsPerEm <= 0 || info.ascender - info.descender <= 0) {
    FT_Done_Face(face);
    return false;
  }
  info.face = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The FreeType face must live exactly as long as cairo's face, so cairo frees
  // it through this destructor. The cache keeps its reference for the life of
  // the process, so this never runs while FT_New_Face may.
  if (cairo_font_face_set_user_data(info.face, &kFaceKey, face, [](void* f) {
        FT_Done_Face(static_cast<FT_Face>(f));
      }) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(info.face);
    FT_Done_Face(face);
    return false;
  }
  cache.fonts.emplace(id, info);
  return true;
}

bool FindFont(const std::string& id, FontInfo& info) {
  FontCache& cache = Fonts();
  std::lock_guard guard(cache.lock);
  auto it = cache.fonts.find(id);
  if (it == cache.fonts.end()) return false;
  info = it->second;
  return true;
}

}  // namespace draw

BitmapImage::BitmapImage(std::string path, int fileScale, int targetScale)
: mPath(std::move(path)), mFileScale(std::max(1, fileScale)), mScale(std::max(1, targetScale)) {}

BitmapImage::~BitmapImage() = default;

std::shared_ptr<const APIBitmap> BitmapImage::Pixels(int resolution) const {
  const int r = std::clamp(resolution, 1, mScale);
  std::lock_guard guard(mLock);
  if (mKept && mKept->GetScale() == r) return mKept;
  std::shared_ptr<const APIBitmap> full;
  for (const auto& made : mMade) {
    auto pixels = made.lock();
    if (!pixels) continue;
    if (pixels->GetScale() == r) return mKept = pixels;
    if (pixels->GetScale() == mScale) full = pixels;
  }

  // Always from the target-scale pixels, so that a resolution looks the same
  // however it was reached.
  cairo_surface_t* surface = nullptr;
  if (full) {
    surface = draw::Reduce(full->GetSurface(), mScale, r);
  } else {
    cairo_surface_t* decoded = draw::DecodePNG(mPath);
    if (decoded && mFileScale != mScale) decoded = draw::Resample(decoded, double(mScale) / mFileScale);
    if (!decoded) return nullptr;
    if (mWidth == 0) {  // set before the image is shared, read without the lock afterwards
      mWidth = cairo_image_surface_get_width(decoded);
      mHeight = cairo_image_surface_get_height(decoded);
    }
    if (r == mScale) {
      surface = decoded;
    } else {
      // The target-scale pixels go as soon as the reduced copy is made.
      surface = draw::Reduce(decoded, mScale, r);
      cairo_surface_destroy(decoded);
    }
  }
  if (!surface) return nullptr;
  mKept = std::make_shared<const APIBitmap>(surface, r);
  std::erase_if(mMade, [](const auto& made) { return made.expired(); });
  mMade.push_back(mKept);
  return mKept;
}

}  // namespace iplug::igraphics
