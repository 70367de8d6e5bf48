#pragma once
// What a typed-entry field shows, read from its pixels alone: an outline in
// the entry's text colour, the entry's fill, text in the entry's text colour,
// a caret after the text, and the tinted band of a selected text. Shared by
// the headless and the X11 tests, so both judge the field the same way.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace typed_entry {

// A pixel as packed 0xRRGGBB.
using PixelAt = std::function<std::uint32_t(int x, int y)>;

inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

struct Look {
    bool outline = false;       // the middle of every side has an ink pixel near the edge
    bool filled = false;        // left of the text, inside the outline: the entry's fill
    int textColumns = 0;        // columns with ink left of the caret
    int caretWidth = 0;         // the rightmost run of ink columns, set apart by a gap
    int caretHeight = 0;        // its longest run of ink pixels
    int fillBetweenGlyphs = 0;  // fill pixels among the text's columns, within the caret's rows
};

// box: the field in pixels (left, top inclusive; right, bottom exclusive);
// edge: how many pixels inward from each side the outline may lie.
inline Look Inspect(const PixelAt& pixel, int left, int top, int right, int bottom, int edge, std::uint32_t ink,
                    std::uint32_t fill) {
    constexpr int kInkTolerance = 24;  // text pixels fully covered by a glyph
    constexpr int kFillTolerance = 2;
    Look look;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    const auto inkWithin = [&](int x0, int y0, int dx, int dy) {
        for (int i = 0; i < edge; ++i)
            if (Near(pixel(x0 + i * dx, y0 + i * dy), ink, kInkTolerance))
                return true;
        return false;
    };
    look.outline = inkWithin(midX, top, 0, 1) && inkWithin(midX, bottom - 1, 0, -1) && inkWithin(left, midY, 1, 0) &&
        inkWithin(right - 1, midY, -1, 0);
    look.filled = Near(pixel(left + edge, midY), fill, kFillTolerance);

    // Ink per interior column; the caret is the rightmost run of inked columns.
    const int x0 = left + edge, x1 = right - edge, y0 = top + edge, y1 = bottom - edge;
    const auto inked = [&](int x, int y) { return Near(pixel(x, y), ink, kInkTolerance); };
    const auto columnInked = [&](int x) {
        for (int y = y0; y < y1; ++y)
            if (inked(x, y))
                return true;
        return false;
    };
    int x = x1 - 1;
    while (x >= x0 && !columnInked(x))
        --x;
    if (x < x0)
        return look;
    const int caretRight = x;
    while (x >= x0 && columnInked(x))
        --x;
    look.caretWidth = caretRight - x;
    int caretTop = y1, caretBottom = y0;
    for (int cx = x + 1; cx <= caretRight; ++cx) {
        int run = 0;
        for (int y = y0; y < y1; ++y) {
            run = inked(cx, y) ? run + 1 : 0;
            look.caretHeight = std::max(look.caretHeight, run);
            if (inked(cx, y))
                caretTop = std::min(caretTop, y), caretBottom = std::max(caretBottom, y);
        }
    }
    int textLeft = -1, textRight = -1;
    for (int tx = x0; tx <= x; ++tx) {
        if (!columnInked(tx))
            continue;
        ++look.textColumns;
        if (textLeft < 0)
            textLeft = tx;
        textRight = tx;
    }
    for (int tx = textLeft; textLeft >= 0 && tx <= textRight; ++tx)
        for (int y = caretTop; y <= caretBottom; ++y)
            look.fillBetweenGlyphs += Near(pixel(tx, y), fill, kFillTolerance);
    return look;
}

}  // namespace typed_entry
