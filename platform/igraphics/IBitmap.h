#pragma once
// Images as the toolkit hands them to controls. The pixels are a cairo image
// surface shared by every holder and by the process-wide bitmap cache.

#include <memory>
#include <string>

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

// A handle: the shared pixels, the frame count and orientation and the
// resource name it was loaded by. An empty handle (image not found) draws
// nothing and measures 0 x 0.
class IBitmap {
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> api, int nFrames, bool framesAreHorizontal, std::string name)
  : mAPIBitmap(std::move(api)), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal),
    mResourceName(std::move(name)) {}

  bool IsValid() const { return mAPIBitmap != nullptr; }
  const APIBitmap* GetAPIBitmap() const { return mAPIBitmap.get(); }
  // Whole image, in design units.
  float W() const { return mAPIBitmap ? float(mAPIBitmap->PixelWidth()) / float(mAPIBitmap->GetScale()) : 0.f; }
  float H() const { return mAPIBitmap ? float(mAPIBitmap->PixelHeight()) / float(mAPIBitmap->GetScale()) : 0.f; }
  // One frame, in design units.
  float FW() const { return mFramesAreHorizontal ? W() / float(mN) : W(); }
  float FH() const { return mFramesAreHorizontal ? H() : H() / float(mN); }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->GetScale() : 0; }
  const std::string& GetResourceName() const { return mResourceName; }

private:
  std::shared_ptr<const APIBitmap> mAPIBitmap;
  int mN = 1;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

}  // namespace iplug::igraphics
