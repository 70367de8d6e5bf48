#include "igraphics/draw/CairoResources.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace iplug::igraphics {

APIBitmap::APIBitmap(cairo_surface_t* surface, int scale)
    : mSurface(surface), mWidth(cairo_image_surface_get_width(surface)),
      mHeight(cairo_image_surface_get_height(surface)), mScale(scale) {}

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
    if (dladdr(reinterpret_cast<void*>(&PinThisModule), &info) == 0 || !info.dli_fname)
        return false;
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

const cairo_user_data_key_t kMappingKey{};

// An ARGB32 surface whose pixels are a memory mapping of their own, unmapped
// with the surface: an image let go when the scale changes returns its memory
// to the system at once, where a heap block freed between live ones would
// stay resident. Its pages are populated by the one call, not faulted in one
// by one while the pixels are written (a third of the decoding time here).
// Null on failure.
cairo_surface_t* CreateMappedSurface(int w, int h) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    if (w <= 0 || h <= 0 || stride <= 0)
        return nullptr;
    struct Mapping {
        void* address;
        std::size_t bytes;
    };
    const std::size_t bytes = std::size_t(stride) * std::size_t(h);
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (address == MAP_FAILED)
        return nullptr;
    auto* mapping = new Mapping{address, bytes};
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(address), CAIRO_FORMAT_ARGB32, w, h, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kMappingKey, mapping, [](void* data) {
            const auto* m = static_cast<Mapping*>(data);
            munmap(m->address, m->bytes);
            delete m;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        munmap(address, bytes);
        delete mapping;
        return nullptr;
    }
    return s;
}

// libpng reports errors through these: no message (a host's stderr is not
// ours), and back to DecodePNG's setjmp.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Premultiplied, rounded as cairo rounds.
std::uint32_t Premultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255)
        return p;
    const auto times = [a](std::uint32_t c) {
        const std::uint32_t t = a * c + 0x80u;
        return ((t >> 8) + t) >> 8;
    };
    return (a << 24) | (times((p >> 16) & 0xFFu) << 16) | (times((p >> 8) & 0xFFu) << 8) | times(p & 0xFFu);
}

// The PNG file as premultiplied ARGB32, decoded row by row straight into a
// mapped surface (see above), so that full-size pixels decoded only to be
// reduced leave memory the moment they are let go. Null when the file is not
// a PNG that decodes.
cairo_surface_t* DecodePNG(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Written after setjmp and read after a longjmp back to it: volatile.
    cairo_surface_t* volatile surface = nullptr;
    volatile bool complete = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // Any colour type and depth to 8-bit B, G, R, A bytes: the native
        // 0xAARRGGBB words of a little-endian machine.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        constexpr png_uint_32 kMaxSide = 32767;  // as cairo bounds its image surfaces
        if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && png_get_rowbytes(png, info) == std::size_t(w) * 4)
            surface = CreateMappedSurface(int(w), int(h));
        if (surface) {
            unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            // Each pass of an interlaced image fills in more of the same rows.
            for (int pass = 0; pass < passes; ++pass)
                for (png_uint_32 y = 0; y < h; ++y)
                    png_read_row(png, data + std::ptrdiff_t(y) * stride, nullptr);
            png_read_end(png, nullptr);
            for (png_uint_32 y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
                for (png_uint_32 x = 0; x < w; ++x)
                    row[x] = Premultiply(row[x]);
            }
            cairo_surface_mark_dirty(surface);
            complete = true;
        }
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
    if (!complete) {
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// Resamples by factor to the nearest pixel; consumes src.
cairo_surface_t* Resample(cairo_surface_t* src, double factor) {
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    const int dw = std::max(1, int(std::lround(w * factor))), dh = std::max(1, int(std::lround(h * factor)));
    cairo_surface_t* dst = CreateMappedSurface(dw, dh);
    if (!dst) {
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
    cairo_surface_t* dst = CreateMappedSurface(dw, dh);
    if (!dst)
        return nullptr;
    const unsigned char* in = cairo_image_surface_get_data(src);
    unsigned char* out = cairo_image_surface_get_data(dst);
    const int inStride = cairo_image_surface_get_stride(src), outStride = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < dh; ++y) {
        const int rows = std::min(f, h - y * f);
        auto* target = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y) * outStride);
        int x = 0;
        if (f == 2 && rows == 2) {
            // Whole 2 x 2 blocks, two channels at a time in 16-bit lanes: the same
            // rounded means as below, without the per-channel loop.
            const auto* r0 = reinterpret_cast<const std::uint32_t*>(in + std::ptrdiff_t(2 * y) * inStride);
            const auto* r1 = reinterpret_cast<const std::uint32_t*>(in + std::ptrdiff_t(2 * y + 1) * inStride);
            constexpr std::uint32_t kLanes = 0x00FF00FFu, kHalf = 0x00020002u;
            for (; x < w / 2; ++x) {
                const std::uint32_t a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], d = r1[2 * x + 1];
                const std::uint32_t even =
                    (((a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kHalf) >> 2) & kLanes;
                const std::uint32_t odd =
                    ((((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + kHalf) >>
                     2) &
                    kLanes;
                target[x] = even | (odd << 8);
            }
        }
        for (; x < dw; ++x) {
            const int cols = std::min(f, w - x * f);
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int r = 0; r < rows; ++r) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(in + std::ptrdiff_t(y * f + r) * inStride) + x * f;
                for (int c = 0; c < cols; ++c)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (row[c] >> (8 * k)) & 0xFFu;
            }
            const std::uint32_t n = std::uint32_t(rows * cols);
            std::uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k)
                pixel |= ((sum[k] + n / 2) / n) << (8 * k);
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
        if (scale <= 1 || (scale == 3 && targetScale == 3 && !names.empty()))
            continue;
        names.emplace_back(base + "@" + std::to_string(scale) + "x" + ext, scale);
    }
    names.emplace_back(name, 1);
    return names;
}

IBitmap LoadBitmap(const std::string& name, int nStates, bool framesAreHorizontal, int targetScale,
                   const ResourceFolders& folders, int resolution) {
    if (name.empty() || targetScale < 1)
        return {};
    if (resolution < 1)
        resolution = targetScale;
    BitmapCache& cache = Bitmaps();
    std::lock_guard guard(cache.lock);
    const auto key = std::make_pair(name, targetScale);
    if (auto it = cache.images.find(key); it != cache.images.end())
        return IBitmap(it->second, nStates, framesAreHorizontal, name);

    for (const auto& [fileName, scale] : ScaledImageNames(name, targetScale)) {
        const std::string path = LocateResource(fileName, folders);
        if (path.empty())
            continue;
        auto image = std::make_shared<const BitmapImage>(path, scale, targetScale);
        // Made now at the resolution asked for: a file that does not decode is
        // passed over like a missing one.
        if (!image->Pixels(resolution))
            continue;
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
    if (id.empty())
        return false;
    FontCache& cache = Fonts();
    std::lock_guard guard(cache.lock);
    if (cache.fonts.count(id))
        return true;
    const std::string path = LocateResource(fileName, folders);
    if (path.empty())
        return false;
    if (!cache.library && FT_Init_FreeType(&cache.library) != 0) {
        cache.library = nullptr;
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(cache.library, path.c_str(), 0, &face) != 0)
        return false;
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
    if (cairo_font_face_set_user_data(info.face, &kFaceKey, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) != CAIRO_STATUS_SUCCESS) {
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
    if (it == cache.fonts.end())
        return false;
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
    if (mKept && mKept->GetScale() == r)
        return mKept;
    std::shared_ptr<const APIBitmap> full;
    for (const auto& made : mMade) {
        auto pixels = made.lock();
        if (!pixels)
            continue;
        if (pixels->GetScale() == r)
            return mKept = pixels;
        if (pixels->GetScale() == mScale)
            full = pixels;
    }

    // Always from the target-scale pixels, so that a resolution looks the same
    // however it was reached.
    cairo_surface_t* surface = nullptr;
    if (full) {
        surface = draw::Reduce(full->GetSurface(), mScale, r);
    } else {
        cairo_surface_t* decoded = draw::DecodePNG(mPath);
        if (decoded && mFileScale != mScale)
            decoded = draw::Resample(decoded, double(mScale) / mFileScale);
        if (!decoded)
            return nullptr;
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
    if (!surface)
        return nullptr;
    mKept = std::make_shared<const APIBitmap>(surface, r);
    std::erase_if(mMade, [](const auto& made) { return made.expired(); });
    mMade.push_back(mKept);
    return mKept;
}

}  // namespace iplug::igraphics
