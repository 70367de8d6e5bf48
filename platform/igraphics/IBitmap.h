#pragma once
// Images as the toolkit hands them to controls. The pixels are cairo image
// surfaces shared by every holder and by the process-wide bitmap cache.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug::igraphics {

// Decoded pixels (premultiplied ARGB32) at a given image scale: pixels per
// design unit.
class APIBitmap {
public:
    // Takes ownership of the surface reference.
    APIBitmap(cairo_surface_t* surface, int scale);
    ~APIBitmap();
    APIBitmap(const APIBitmap&) = delete;
    APIBitmap& operator=(const APIBitmap&) = delete;

    cairo_surface_t* GetSurface() const { return mSurface; }
    int PixelWidth() const { return mWidth; }
    int PixelHeight() const { return mHeight; }
    int GetScale() const { return mScale; }

private:
    cairo_surface_t* mSurface;
    int mWidth, mHeight, mScale;
};

// An image as loaded by name for a target scale: its size, and its pixels at
// the resolution (pixels per design unit, 1 up to the target scale) that a
// graphics context draws it at. A context at 100 % needs half the target's
// pixels per unit, and holds a quarter of the memory of one at 200 %. The
// image keeps the resolution asked for last, so that a later editor at the
// same scale finds it made; other resolutions live as long as a context draws
// with them. Shared by the bitmap cache and every handle.
class BitmapImage {
public:
    // path: the file found; fileScale: the scale its pixels hold.
    BitmapImage(std::string path, int fileScale, int targetScale);
    ~BitmapImage();
    BitmapImage(const BitmapImage&) = delete;
    BitmapImage& operator=(const BitmapImage&) = delete;

    // [any thread, locks the image] The pixels at a resolution (clamped to
    // 1..target scale): one still held, else reduced from the target-scale
    // pixels when a context still holds them, else decoded from the file again
    // (resampled to the target scale, then reduced). Null when the file can no
    // longer be decoded.
    std::shared_ptr<const APIBitmap> Pixels(int resolution) const;
    // The target scale, and the size in pixels at it (0 x 0 until the first
    // Pixels call succeeded).
    int GetScale() const { return mScale; }
    int PixelWidth() const { return mWidth; }
    int PixelHeight() const { return mHeight; }

private:
    std::string mPath;
    int mFileScale, mScale;
    mutable int mWidth = 0, mHeight = 0;
    mutable std::mutex mLock;
    mutable std::shared_ptr<const APIBitmap> mKept;             // the resolution asked for last
    mutable std::vector<std::weak_ptr<const APIBitmap>> mMade;  // every resolution made, while held
};

// A handle: the shared image, the frame count and orientation and the
// resource name it was loaded by. An empty handle (image not found) draws
// nothing and measures 0 x 0.
class IBitmap {
public:
    IBitmap() = default;
    IBitmap(std::shared_ptr<const BitmapImage> image, int nFrames, bool framesAreHorizontal, std::string name)
        : mImage(std::move(image)), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal),
          mResourceName(std::move(name)) {}

    bool IsValid() const { return mImage != nullptr; }
    const std::shared_ptr<const BitmapImage>& GetImage() const { return mImage; }
    // Whole image, in design units.
    float W() const { return mImage ? float(mImage->PixelWidth()) / float(mImage->GetScale()) : 0.f; }
    float H() const { return mImage ? float(mImage->PixelHeight()) / float(mImage->GetScale()) : 0.f; }
    // One frame, in design units.
    float FW() const { return mFramesAreHorizontal ? W() / float(mN) : W(); }
    float FH() const { return mFramesAreHorizontal ? H() : H() / float(mN); }
    int N() const { return mN; }
    bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
    // The target scale the image was loaded for.
    int GetScale() const { return mImage ? mImage->GetScale() : 0; }
    const std::string& GetResourceName() const { return mResourceName; }

private:
    std::shared_ptr<const BitmapImage> mImage;
    int mN = 1;
    bool mFramesAreHorizontal = false;
    std::string mResourceName;
};

}  // namespace iplug::igraphics
