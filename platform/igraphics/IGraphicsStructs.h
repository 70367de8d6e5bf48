#pragma once
// Value types of the toolkit: rectangles, colours, patterns, text styles, the
// vector style, mouse records, cursors and blends. Plain values, main thread.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace iplug::igraphics {

constexpr int kNoParameter = -1;
constexpr int kNoValIdx = -1;

// A rectangle in design units: left, top, right, bottom.
struct IRECT {
    float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

    constexpr IRECT() = default;
    constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

    constexpr float W() const { return R - L; }
    constexpr float H() const { return B - T; }
    constexpr float MW() const { return 0.5f * (L + R); }
    constexpr float MH() const { return 0.5f * (T + B); }

    // All four coordinates zero: the "no rectangle" value, which contains nothing.
    constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }

    // Half-open: left <= x < right and top <= y < bottom.
    constexpr bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

    constexpr bool Intersects(const IRECT& o) const {
        return !Empty() && !o.Empty() && L < o.R && o.L < R && T < o.B && o.T < B;
    }

    // The union treats an all-zero rectangle as empty.
    constexpr IRECT Union(const IRECT& o) const {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return {std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B)};
    }

    constexpr IRECT GetPadded(float l, float t, float r, float b) const { return {L + l, T + t, R + r, B + b}; }
    constexpr IRECT GetPadded(float p) const { return GetPadded(-p, -p, p, p); }
    constexpr IRECT GetFromTop(float h) const { return {L, T, R, T + h}; }
    constexpr IRECT GetFromBottom(float h) const { return {L, B - h, R, B}; }
    constexpr IRECT GetReducedFromTop(float h) const { return {L, T + h, R, B}; }
    constexpr IRECT GetReducedFromBottom(float h) const { return {L, T, R, B - h}; }
    // A w x h rectangle with the same centre.
    constexpr IRECT GetCentredInside(float w, float h) const {
        return {MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h};
    }
    // The same centre, each side scaled by frac.
    constexpr IRECT GetScaledAboutCentre(float frac) const { return GetCentredInside(W() * frac, H() * frac); }

    constexpr bool operator==(const IRECT&) const = default;
};

// A colour written (alpha, red, green, blue), each 0..255.
struct IColor {
    int A = 255, R = 0, G = 0, B = 0;
    constexpr IColor() = default;
    constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
    constexpr bool operator==(const IColor&) const = default;
};

inline constexpr IColor COLOR_TRANSPARENT{0, 0, 0, 0};
inline constexpr IColor COLOR_BLACK{255, 0, 0, 0};
inline constexpr IColor COLOR_WHITE{255, 255, 255, 255};
inline constexpr IColor COLOR_GRAY{255, 127, 127, 127};

inline constexpr IColor DEFAULT_BGCOLOR{255, 200, 200, 200};
inline constexpr IColor DEFAULT_FGCOLOR{255, 230, 230, 230};
inline constexpr IColor DEFAULT_PRCOLOR{255, 140, 140, 140};
inline constexpr IColor DEFAULT_FRCOLOR{255, 70, 70, 70};
inline constexpr IColor DEFAULT_HLCOLOR{10, 0, 0, 0};
inline constexpr IColor DEFAULT_SHCOLOR{60, 0, 0, 0};
inline constexpr IColor DEFAULT_X1COLOR{255, 0, 0, 0};
inline constexpr IColor DEFAULT_X2COLOR{255, 0, 255, 0};
inline constexpr IColor DEFAULT_X3COLOR{255, 0, 0, 255};

// The nine colours of a vector style, in this order.
enum EVColor { kBG = 0, kFG, kPR, kFR, kHL, kSH, kX1, kX2, kX3, kNumVColors };

struct IVColorSpec {
    std::array<IColor, kNumVColors> mColors{DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR,
                                            DEFAULT_FRCOLOR, DEFAULT_HLCOLOR, DEFAULT_SHCOLOR,
                                            DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};
    const IColor& GetColor(EVColor c) const { return mColors[static_cast<std::size_t>(c)]; }
    void SetColor(EVColor c, const IColor& color) { mColors[static_cast<std::size_t>(c)] = color; }
};

// A fill: this toolkit only needs solid colours.
struct IPattern {
    IColor mColor;
    IPattern() = default;
    IPattern(const IColor& color) : mColor(color) {}  // NOLINT: a colour is a pattern
};

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };

// A text style. The size is the line height in design units: a text is drawn
// and measured as tall as its size.
struct IText {
    float mSize = 14.f;
    IColor mFGColor = DEFAULT_FRCOLOR;
    std::string mFont;  // font id given to IGraphics::LoadFont
    EAlign mAlign = EAlign::Center;
    EVAlign mVAlign = EVAlign::Middle;
    float mAngle = 0.f;  // degrees, clockwise
    IColor mTextEntryBGColor = COLOR_WHITE;
    IColor mTextEntryFGColor = COLOR_BLACK;

    IText() = default;
    IText(float size, const IColor& color, std::string font = {}, EAlign align = EAlign::Center,
          EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& entryBG = COLOR_WHITE,
          const IColor& entryFG = COLOR_BLACK)
        : mSize(size), mFGColor(color), mFont(std::move(font)), mAlign(align), mVAlign(valign), mAngle(angle),
          mTextEntryBGColor(entryBG), mTextEntryFGColor(entryFG) {}

    IText WithSize(float size) const {
        IText t = *this;
        t.mSize = size;
        return t;
    }
};

// Where a vector control puts its label.
enum class ELabelPosition { Above = 0, Below = 1 };

// The look and layout settings shared by the vector controls.
struct IVStyle {
    bool hideCursor = true;
    bool showLabel = true;
    bool showValue = true;
    ELabelPosition labelPosition = ELabelPosition::Above;
    IVColorSpec colorSpec;
    IText labelText{14.f, DEFAULT_FRCOLOR, {}, EAlign::Center, EVAlign::Top};
    IText valueText{14.f, DEFAULT_FRCOLOR, {}, EAlign::Center, EVAlign::Bottom};
    float widgetFrac = 1.f;
    bool drawFrame = true;
    bool drawShadows = true;
    bool emboss = false;
    float roundness = 0.f;
    float frameThickness = 1.f;
    float shadowOffset = 3.f;
    float angle = 0.f;

    IVStyle WithColor(EVColor c, const IColor& color) const {
        IVStyle s = *this;
        s.colorSpec.SetColor(c, color);
        return s;
    }
    IVStyle WithLabelText(const IText& t) const {
        IVStyle s = *this;
        s.labelText = t;
        return s;
    }
    IVStyle WithValueText(const IText& t) const {
        IVStyle s = *this;
        s.valueText = t;
        return s;
    }
    IVStyle WithHideCursor(bool b) const {
        IVStyle s = *this;
        s.hideCursor = b;
        return s;
    }
    IVStyle WithShowLabel(bool b) const {
        IVStyle s = *this;
        s.showLabel = b;
        return s;
    }
    IVStyle WithShowValue(bool b) const {
        IVStyle s = *this;
        s.showValue = b;
        return s;
    }
    IVStyle WithWidgetFrac(float f) const {
        IVStyle s = *this;
        s.widgetFrac = f;
        return s;
    }
};

inline const IVStyle DEFAULT_STYLE{};

// Buttons, modifier keys and the pointer id (0 for the mouse).
struct IMouseMod {
    bool L = false, R = false, S = false, C = false, A = false;
    int touchID = 0;
};

// A pointer record in design units.
struct IMouseInfo {
    float x = 0.f, y = 0.f;
    float dX = 0.f, dY = 0.f;
    IMouseMod ms;
};

enum class ECursor {
    ARROW = 0,
    IBEAM,
    WAIT,
    CROSS,
    UPARROW,
    SIZENWSE = 5,  // diagonal, north-west to south-east
    SIZENESW,
    SIZEWE,
    SIZENS,
    SIZEALL,
    INO,
    HAND
};

enum class EBlend { Default, Clobber, Add };
struct IBlend {
    EBlend mMethod = EBlend::Default;
    float mWeight = 1.f;
};

enum class EDirection { Vertical, Horizontal };
enum class EUIResizerMode { Scale = 0, Size = 1 };

}  // namespace iplug::igraphics
