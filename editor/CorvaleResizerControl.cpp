#include "editor/CorvaleResizerControl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "igraphics/IGraphics.h"

namespace iplug::igraphics {
namespace {

// The smallest scale change that counts, and the floor that keeps the
// geometry finite at a draw scale of 0 or below.
constexpr float kScaleEpsilon = 1e-4f;

// On-screen sizes, in points: the label's margin around the hit square, the
// label box and its distance from the grip.
constexpr float kLabelMargin = 72.f;
constexpr float kLabelWidth = 58.f;
constexpr float kLabelHeight = 20.f;
constexpr float kLabelGap = 8.f;
constexpr float kLabelRadius = 4.f;
constexpr float kLabelTextSize = 12.f;

float SafeScale(float drawScale) { return std::max(kScaleEpsilon, drawScale); }

}  // namespace

IRasterScaleCornerDragControl::IRasterScaleCornerDragControl(const IRECT& bounds, float cornerSize,
                                                             std::vector<float> scales, const IColor& normalColor,
                                                             const IColor& hoverColor, const IColor& dragColor,
                                                             const IText& labelText)
    : IControl(IRECT(bounds.R - (cornerSize + cornerSize) + 1.f, bounds.B - (cornerSize + cornerSize) + 1.f,
                     bounds.R - 1.f, bounds.B - 1.f),
               kNoParameter, nullptr),
      mCornerSize(cornerSize),
      mGripRect(bounds.R - cornerSize + 1.f, bounds.B - cornerSize + 1.f, bounds.R - 1.f, bounds.B - 1.f),
      mLabelText(labelText), mNormalColor(normalColor), mHoverColor(hoverColor), mDragColor(dragColor),
      mScales(std::move(scales)), mScaledLabelText(labelText) {
    std::sort(mScales.begin(), mScales.end());
}

IRasterScaleCornerDragControl::~IRasterScaleCornerDragControl() = default;

void IRasterScaleCornerDragControl::UpdateGeometry() {
    IGraphics* g = GetUI();
    if (!g)
        return;
    const float s = SafeScale(g->GetDrawScale());
    const float grip = (1.f / s) * mCornerSize;
    const float hit = (2.f / s) * mCornerSize;
    const float margin = (1.f / s) * kLabelMargin;
    const float w = float(g->Width());
    const float h = float(g->Height());
    mGripRect = IRECT(w - grip + 1.f, h - grip + 1.f, w - 1.f, h - 1.f);
    mHitRect = IRECT(w - hit + 1.f, h - hit + 1.f, w - 1.f, h - 1.f);
    SetTargetAndDrawRECTs(IRECT(w - hit + 1.f - margin, h - hit + 1.f - margin, w - 1.f, h - 1.f));
    mScaledLabelText = mLabelText.WithSize(kLabelTextSize * (1.f / s));
}

void IRasterScaleCornerDragControl::OnAttached() {
    if (IGraphics* g = GetUI())
        g->EnableMouseOver(true);
    UpdateGeometry();
}

float IRasterScaleCornerDragControl::NearestScale(float b) const {
    float best = b;
    float bestDistance = FLT_MAX;
    for (const float e : mScales) {
        const float f = std::fabs(b - e);
        if (f < bestDistance || (std::fabs(f - bestDistance) <= kScaleEpsilon && e < best)) {
            best = e;
            bestDistance = f;
        }
    }
    return best;
}

void IRasterScaleCornerDragControl::OnMouseDown(float, float, const IMouseMod& mod) {
    IGraphics* g = GetUI();
    if (mod.R || !g)
        return;
    mScaleAtMouseDown = g->GetDrawScale();
    g->mDragResizeInProgress = true;
    g->mDragResizeShiftHeld = false;
}

void IRasterScaleCornerDragControl::OnMouseUp(float, float, const IMouseMod& mod) {
    IGraphics* g = GetUI();
    // Only the release of a drag-resize this control started may snap: the
    // release of a right press must not move a scale that a Shift release or
    // the host chose off the list.
    if (!g || !g->mDragResizeInProgress || mod.S)
        return;
    const float b = g->GetDrawScale();
    if (!(std::fabs(b - mScaleAtMouseDown) > kScaleEpsilon))
        return;  // not moved, or NaN
    const float n = NearestScale(b);
    if (std::fabs(n - b) > kScaleEpsilon)
        g->mPendingDrawScale = n;
}

void IRasterScaleCornerDragControl::OnMouseDblClick(float, float, const IMouseMod&) {
    IGraphics* g = GetUI();
    if (!g)
        return;
    g->mDragResizeInProgress = true;
    g->mDragResizeShiftHeld = false;
    g->Resize(g->Width(), g->Height(), 1.f, true);
    g->EndDragResize();
}

void IRasterScaleCornerDragControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
    if (!mCursorChanged) {
        if (IGraphics* g = GetUI())
            mPrevCursor = g->SetMouseCursor(ECursor::SIZENWSE);
    }
    mCursorChanged = true;
    IControl::OnMouseOver(x, y, mod);
}

void IRasterScaleCornerDragControl::OnMouseOut() {
    if (mCursorChanged) {
        if (IGraphics* g = GetUI())
            g->SetMouseCursor(mPrevCursor);
    }
    mCursorChanged = false;
    IControl::OnMouseOut();
}

void IRasterScaleCornerDragControl::Draw(IGraphics& g) {
    const IColor& grip = g.mDragResizeInProgress ? mDragColor : (GetMouseIsOver() ? mHoverColor : mNormalColor);
    g.FillTriangle(grip, mGripRect.L, mGripRect.B, mGripRect.R, mGripRect.T, mGripRect.R, mGripRect.B, nullptr);

    const float scale = g.GetDrawScale();
    if (!GetUI() || !g.mDragResizeInProgress || g.mDragResizeShiftHeld ||
        !(std::fabs(scale - mScaleAtMouseDown) > kScaleEpsilon))
        return;
    const float n = NearestScale(scale);
    const float u = 1.f / SafeScale(scale);
    const IRECT box((mGripRect.L - kLabelWidth * u) - kLabelGap * u, (mGripRect.T - kLabelHeight * u) - kLabelGap * u,
                    mGripRect.L - kLabelGap * u, mGripRect.T - kLabelGap * u);
    char label[16];
    std::snprintf(label, sizeof label, "%d%%", static_cast<int>(std::lroundf(n * 100.f)));
    g.FillRoundRect(IColor(220, 24, 24, 24), box, kLabelRadius * u, nullptr);
    g.DrawRoundRect(IColor(220, 255, 255, 255), box, kLabelRadius * u, nullptr, 1.f);
    g.DrawText(mScaledLabelText, label, box, nullptr);
}

void CorvaleResizerControl::Draw(IGraphics& g) {
    // The tile the grip sits on is the hit square itself, so what looks
    // pressable is exactly what takes the press at every draw scale.
    g.FillRect(kTileColor, GetHitRect(), nullptr);

    IRasterScaleCornerDragControl::Draw(g);
    const float s = g.GetDrawScale();
    // Above scale 1 the strokes keep their size on screen, at or below it
    // their size in design units.
    const float u = s > 1.f ? 1.f / s : 1.f;
    const IColor line = GetMouseIsOver() ? IColor(255, 237, 225, 192) : IColor(255, 30, 31, 26);
    const IColor highlight(180, 207, 194, 162);
    const float w = float(g.Width());
    const float h = float(g.Height());
    const float xL = (w - 20.f * u) - (-4.f * u);
    const float xR = w - 4.f * u;
    const float yB = h - 4.f * u;
    const float yT = (h - 20.f * u) - (-4.f * u);
    const float t = 2.f * u;
    const float x2 = xL + 5.f * u;
    const float y2 = yT + 5.f * u;
    // Each stroke lies on its highlight, shifted down by u: an engraved groove.
    for (const auto& [x0, y1] : {std::pair{xL, yT}, std::pair{x2, y2}}) {
        g.DrawLine(highlight, x0, yB + u, xR, y1 + u, GetBlend(), t);
        g.DrawLine(line, x0, yB, xR, y1, GetBlend(), t);
    }
}

}  // namespace iplug::igraphics
