// IGraphics drawing on cairo image surfaces: the back buffer, dirty frames,
// bitmaps, text and shapes. All positions are design units; the context's
// transform maps them to pixels by draw scale x screen scale.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "igraphics/IGraphics.h"
#include "igraphics/draw/CairoResources.h"

namespace iplug::igraphics {
namespace {

cairo_operator_t Operator(const IBlend* blend) {
    if (!blend)
        return CAIRO_OPERATOR_OVER;
    switch (blend->mMethod) {
    case EBlend::Clobber:
        return CAIRO_OPERATOR_SOURCE;
    case EBlend::Add:
        return CAIRO_OPERATOR_ADD;
    case EBlend::Default:
        break;
    }
    return CAIRO_OPERATOR_OVER;
}

double Weight(const IBlend* blend) { return blend ? std::clamp(double(blend->mWeight), 0.0, 1.0) : 1.0; }

// Hinting off: with it cairo rounds the ascent to whole pixels, and text
// positions (and the layout measured from them) would depend on the scale.
void SetFont(cairo_t* cr, const draw::FontInfo& font, float size) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, font.face);
    cairo_set_font_size(cr, font.CairoSize(size));
}

// Where a text of the given advance and size sits in bounds: the left end of
// its baseline. The line box spans ascender to descender, scaled so that it
// is exactly `size` tall.
void PlaceText(const IText& text, const draw::FontInfo& font, double advance, const IRECT& bounds, double& x,
               double& baseline) {
    switch (text.mAlign) {
    case EAlign::Near:
        x = bounds.L;
        break;
    case EAlign::Center:
        x = bounds.MW() - advance / 2.0;
        break;
    case EAlign::Far:
        x = bounds.R - advance;
        break;
    }
    const double span = font.ascender - font.descender;
    const double ascent = text.mSize * font.ascender / span;
    const double descent = text.mSize * font.descender / span;  // negative
    switch (text.mVAlign) {
    case EVAlign::Top:
        baseline = bounds.T + ascent;
        break;
    case EVAlign::Middle:
        baseline = bounds.MH() + (ascent + descent) / 2.0;
        break;
    case EVAlign::Bottom:
        baseline = bounds.B + descent;
        break;
    }
}

}  // namespace

void IGraphics::DrawResize() {
    if (mSurface)
        cairo_surface_destroy(mSurface);
    mSurface = nullptr;
    const int w = WindowWidth(), h = WindowHeight();
    if (w > 0 && h > 0) {
        mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {  // too large: draw nothing
            cairo_surface_destroy(mSurface);
            mSurface = nullptr;
        }
    }
    SetAllControlsDirty();
}

bool IGraphics::IsDirty(IRECT& rect) const {
    IRECT area;
    bool dirty = false;
    for (const auto& c : mControls) {
        if (!c->IsDirty())
            continue;
        dirty = true;
        area = area.Union(c->GetRECT());
    }
    rect = area;
    return dirty;
}

bool IGraphics::DrawIfDirty() {
    IRECT rect;
    if (!IsDirty(rect))
        return false;
    Draw(rect);
    return true;
}

void IGraphics::Draw(const IRECT& rect) {
    if (mSurface && !rect.Empty()) {
        cairo_t* cr = cairo_create(mSurface);
        const double s = double(mDrawScale) * double(GetPlatformWindowScale());
        // The dirty area, rounded outward to whole pixels, starts out clear.
        const double x0 = std::floor(rect.L * s), y0 = std::floor(rect.T * s);
        const double x1 = std::ceil(rect.R * s), y1 = std::ceil(rect.B * s);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, s, s);
        const IRECT area(float(x0 / s), float(y0 / s), float(x1 / s), float(y1 / s));
        mContext = cr;
        for (auto& c : mControls) {
            if (c->IsHidden() || !c->GetRECT().Intersects(area))
                continue;
            cairo_save(cr);
            const IRECT& r = c->GetRECT();
            cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
            cairo_clip(cr);
            c->Draw(*this);
            cairo_restore(cr);
        }
        DrawTextEntry();
        mContext = nullptr;
        cairo_destroy(cr);
        cairo_surface_flush(mSurface);
    }
    for (auto& c : mControls)
        c->ClearDirty();
}

void IGraphics::DrawTextEntry() {
    if (!mTextEntryControl || !mContext)
        return;
    const IRECT& box = mTextEntryBounds;
    const IColor& fill = mTextEntryStyle.mTextEntryBGColor;
    const IColor& ink = mTextEntryStyle.mTextEntryFGColor;
    // Edges, caret and band fall on whole device pixels, so that they stay
    // crisp lines at every scale; outline and caret are one design unit wide,
    // rounded to whole pixels, at least one.
    const double s = double(mDrawScale) * double(GetPlatformWindowScale());
    const auto snap = [s](double v) { return float(std::round(v * s) / s); };
    const float unit = float(std::max(1.0, std::round(s)) / s);

    FillRect(fill, box);
    const IRECT inside(snap(box.L + 1.0), snap(box.T + 1.0), snap(box.R - 1.0), snap(box.B - 1.0));
    cairo_save(mContext);
    SetSourceColor(ink, nullptr);
    RoundRectPath(IRECT(inside.L + unit / 2.f, inside.T + unit / 2.f, inside.R - unit / 2.f, inside.B - unit / 2.f),
                  3.f);
    cairo_set_line_width(mContext, unit);
    cairo_stroke(mContext);
    cairo_restore(mContext);

    IText text = mTextEntryStyle;
    text.mFGColor = ink;
    const char* str = mTextEntryString.c_str();
    IRECT line = box;
    // 0 when the font is missing: no text is drawn, and band and caret keep to
    // the middle of the field.
    const bool measured = MeasureText(text, str, line) > 0.f;
    // The text line, less a margin, within the outline.
    const float top = std::max(snap(box.MH() - 0.36 * double(text.mSize)), inside.T + 2.f * unit);
    const float bottom = std::min(snap(box.MH() + 0.36 * double(text.mSize)), inside.B - 2.f * unit);
    if (mTextEntrySelected && measured) {
        const IColor band(80, ink.R, ink.G, ink.B);
        FillRect(band, IRECT(snap(line.L - 1.0), top - unit, snap(line.R + 1.0), bottom + unit));
    }
    DrawText(text, str, box);
    // The caret after the text (in the middle of an empty field), a gap away.
    const float caretX = measured ? snap(line.R + 1.5) : snap(box.MW());
    FillRect(ink, IRECT(caretX, top, std::min(caretX + unit, inside.R - unit), bottom));
}

void IGraphics::SetSourceColor(const IColor& color, const IBlend* blend) {
    cairo_set_operator(mContext, Operator(blend));
    cairo_set_source_rgba(mContext, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0 * Weight(blend));
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* blend) {
    const APIBitmap* image = mContext ? PixelsFor(bitmap) : nullptr;
    if (!mContext || !image || !(bounds.W() > 0.f) || !(bounds.H() > 0.f) || srcX < 0 || srcY < 0)
        return;
    const int k = image->GetScale();
    // The source part in image pixels, cut to the image.
    const long sx = long(srcX) * k, sy = long(srcY) * k;
    const long sw = std::min(long(std::ceil(double(bounds.W()) * k)), long(image->PixelWidth()) - sx);
    const long sh = std::min(long(std::ceil(double(bounds.H()) * k)), long(image->PixelHeight()) - sy);
    if (sw <= 0 || sh <= 0)
        return;
    // Cut as a sub-image: drawing the whole filmstrip at an offset lets the
    // filter sample the neighbouring frame at fractional scales.
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(image->GetSurface(), double(sx), double(sy), double(sw), double(sh));
    cairo_t* cr = mContext;
    cairo_save(cr);
    cairo_rectangle(cr, bounds.L, bounds.T, bounds.W(), bounds.H());
    cairo_clip(cr);
    cairo_translate(cr, bounds.L, bounds.T);
    cairo_scale(cr, 1.0 / k, 1.0 / k);
    // Where the image ends before bounds do, nothing is drawn (the pad below
    // only keeps the filter from fading the part's own edges).
    cairo_rectangle(cr, 0, 0, double(sw), double(sh));
    cairo_clip(cr);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Bilinear while an image pixel covers at least half a device pixel (at
    // exactly one half it is a 2 x 2 box); below that it would skip pixels.
    const double devicePerImagePixel = double(mDrawScale) * double(GetPlatformWindowScale()) / k;
    cairo_pattern_set_filter(pattern, devicePerImagePixel >= 0.5 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, Operator(blend));
    cairo_paint_with_alpha(cr, Weight(blend));
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) {
    draw::FontInfo font;
    if (!mContext || !str || !*str || !(text.mSize > 0.f) || !draw::FindFont(text.mFont, font))
        return;
    cairo_t* cr = mContext;
    cairo_save(cr);
    SetFont(cr, font, text.mSize);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, str, &extents);
    double x = 0, baseline = 0;
    PlaceText(text, font, extents.x_advance, bounds, x, baseline);
    if (text.mAngle != 0.f) {
        cairo_translate(cr, bounds.MW(), bounds.MH());
        cairo_rotate(cr, double(text.mAngle) * 3.14159265358979323846 / 180.0);
        cairo_translate(cr, -bounds.MW(), -bounds.MH());
    }
    SetSourceColor(text.mFGColor, blend);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, str);
    cairo_restore(cr);
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
    draw::FontInfo font;
    if (!str || !(text.mSize > 0.f) || !draw::FindFont(text.mFont, font)) {
        bounds = IRECT();
        return 0.f;
    }
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    SetFont(cr, font, text.mSize);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, str, &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    double x = 0, baseline = 0;
    PlaceText(text, font, extents.x_advance, bounds, x, baseline);
    const double top = baseline - text.mSize * font.ascender / (font.ascender - font.descender);
    bounds = IRECT(float(x), float(top), float(x + extents.x_advance), float(top + text.mSize));
    return float(extents.x_advance);
}

void IGraphics::RoundRectPath(const IRECT& r, float cornerRadius) {
    const double radius = std::clamp(double(cornerRadius), 0.0, std::min(r.W(), r.H()) / 2.0);
    constexpr double kQuarter = 3.14159265358979323846 / 2.0;
    cairo_t* cr = mContext;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.R - radius, r.T + radius, radius, -kQuarter, 0.0);
    cairo_arc(cr, r.R - radius, r.B - radius, radius, 0.0, kQuarter);
    cairo_arc(cr, r.L + radius, r.B - radius, radius, kQuarter, 2.0 * kQuarter);
    cairo_arc(cr, r.L + radius, r.T + radius, radius, 2.0 * kQuarter, 3.0 * kQuarter);
    cairo_close_path(cr);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend,
                              float thickness) {
    if (!mContext || !(bounds.W() > 0.f) || !(bounds.H() > 0.f))
        return;
    cairo_save(mContext);
    SetSourceColor(color, blend);
    RoundRectPath(bounds, cornerRadius);
    cairo_set_line_width(mContext, thickness);
    cairo_stroke(mContext);
    cairo_restore(mContext);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend) {
    if (!mContext || !(bounds.W() > 0.f) || !(bounds.H() > 0.f))
        return;
    cairo_save(mContext);
    SetSourceColor(color, blend);
    RoundRectPath(bounds, cornerRadius);
    cairo_fill(mContext);
    cairo_restore(mContext);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend) {
    FillRoundRect(color, bounds, 0.f, blend);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend) {
    if (!mContext)
        return;
    cairo_save(mContext);
    SetSourceColor(color, blend);
    cairo_move_to(mContext, x1, y1);
    cairo_line_to(mContext, x2, y2);
    cairo_line_to(mContext, x3, y3);
    cairo_close_path(mContext);
    cairo_fill(mContext);
    cairo_restore(mContext);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness) {
    if (!mContext)
        return;
    cairo_save(mContext);
    SetSourceColor(color, blend);
    cairo_move_to(mContext, x1, y1);
    cairo_line_to(mContext, x2, y2);
    cairo_set_line_width(mContext, thickness);
    cairo_stroke(mContext);
    cairo_restore(mContext);
}

}  // namespace iplug::igraphics
