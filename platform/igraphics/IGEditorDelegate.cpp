#include "igraphics/IGEditorDelegate.h"

#include <algorithm>
#include <cmath>

#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug::igraphics {

void IGEditorDelegate::GraphicsDisposer::operator()(IGraphics* graphics) const { graphics->Dispose(); }

IGEditorDelegate::IGEditorDelegate() = default;

IGEditorDelegate::~IGEditorDelegate() { CloseWindow(); }

void* IGEditorDelegate::OpenWindow(void* parent) {
    CloseWindow();
    if (!mCreateGraphicsFunc)
        return nullptr;
    mGraphics.reset(mCreateGraphicsFunc());
    if (!mGraphics)
        return nullptr;
    if (EditorSizeRemembered())
        mGraphics->Resize(GetEditorWidth(), GetEditorHeight(), GetEditorScale(), false);
    return mGraphics->OpenWindow(parent);
}

void IGEditorDelegate::CloseWindow() {
    if (!mGraphics)
        return;
    // A drag still in progress must not leave the host's gesture open or the
    // pointer hidden once its control is gone. A corner drag ends as its
    // release would, at the snapped scale, so that the editor reopens at a
    // listed step; the host's view is going away and is not asked to follow.
    mGraphics->ReleaseMouseCapture();
    mGraphics->FinishDragResize(false);
    mGraphics->CancelTextEntry();
    RememberEditorSize(mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale());
    mGraphics->CloseWindow();
    mGraphics.reset();
}

void IGEditorDelegate::LayoutUI(IGraphics* graphics) {
    if (mLayoutUIFunc)
        mLayoutUIFunc(graphics);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
    if (!mGraphics)
        return;
    if (!normalized) {
        const IParam* p = GetParam(paramIdx);
        if (!p)
            return;
        value = p->ToNormalized(value);
    }
    mGraphics->SetControlValueFromDelegate(paramIdx, value);
}

bool IGEditorDelegate::ConstrainEditorResize(int& w, int& h) const {
    const int w0 = w, h0 = h;
    if (GetMaxEditorWidth() > 0)
        w = std::clamp(w, std::min(GetMinEditorWidth(), GetMaxEditorWidth()), GetMaxEditorWidth());
    if (GetMaxEditorHeight() > 0)
        h = std::clamp(h, std::min(GetMinEditorHeight(), GetMaxEditorHeight()), GetMaxEditorHeight());
    return w == w0 && h == h0;
}

bool IGEditorDelegate::PopupHostContextMenuForParam(int, float, float) { return false; }

float IGEditorDelegate::GetEditorPixelsPerUnit() const {
    return mGraphics ? mGraphics->GetDrawScale() * mGraphics->GetPlatformWindowScale() : 1.f;
}

namespace {

// The whole-point extent of a host pixel count: the point count whose pixel
// size, at screen scale ws, is the host's.
int WholePoints(float points, int pixels, float ws) {
    const int n = int(std::ceil(points));
    if (int(float(n - 1) * ws) == pixels)
        return n - 1;
    return int(float(n) * ws) < pixels ? n + 1 : n;
}

}  // namespace

void IGEditorDelegate::OnParentWindowResize(int width, int height) {
    IGraphics* g = mGraphics.get();
    if (!g)
        return;
    float ws = g->GetPlatformWindowScale();
    if (!(ws > 0.f) || !std::isfinite(ws))
        ws = 1.f;
    // Bounded so that the int() conversions below stay defined for any host
    // value; such sizes match no scale and end clamped by Resize anyway.
    const float fw = std::clamp(float(width) / ws, -1e6f, 1e6f);
    const float fh = std::clamp(float(height) / ws, -1e6f, 1e6f);
    const float W = float(g->Width());
    const float H = float(g->Height());
    const auto fallback = [&] { g->Resize(int(fw), int(fh), 1.f, false); };

    if (g->GetResizerMode() != EUIResizerMode::Scale || g->GetLayoutOnResize() || W <= 0.f || H <= 0.f)
        return fallback();

    const float minS = g->GetMinScale(), maxS = g->GetMaxScale();
    const auto clampScale = [&](float x) { return std::min(maxS, std::max(minS, x)); };
    // x reproduces the host's pixels exactly at the current design size.
    const auto valid = [&](float x) {
        return clampScale(x) == x && int(float(int(x * W)) * ws) == width && int(float(int(x * H)) * ws) == height;
    };

    const float Wc = float(WholePoints(fw, width, ws));
    const float Hc = float(WholePoints(fh, height, ws));
    const float m = clampScale(std::max(Hc / H, Wc / W));
    // The current scale first: a size this editor asked for itself is then
    // acknowledged without change. The float neighbours of m catch a ratio whose
    // single-precision value falls just short of the pixel count.
    for (const float x : {g->GetDrawScale(), m, std::nextafterf(m, 0.f), std::nextafterf(m, m + 1.f)}) {
        if (valid(x))
            return g->Resize(g->Width(), g->Height(), x, false);
    }
    fallback();
}

}  // namespace iplug::igraphics
