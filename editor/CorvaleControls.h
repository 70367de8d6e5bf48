#pragma once
// Where the editor's eight knobs sit: one record per parameter, in parameter
// order (EParams). All rectangles are in design units of the editor's surface
// (corvale_product::kEditorWidth x kEditorHeight).

#include <array>
#include <cstdint>

#include "plugin/CorvaleParams.h"
#include "igraphics/IGraphicsStructs.h"

namespace corvale_bitmap {

using iplug::igraphics::IRECT;

struct Control {
    IRECT bitmapRect;        // where the filmstrip frame is drawn: frameSize x frameSize
    IRECT knobRect;          // the widget area: presses and drags are taken here
    IRECT valueRect;         // value read-out, typed entry and hover outline
    IRECT layoutRect;        // the area the vector knob base lays out
    std::int32_t frameSize;  // 144 for a large knob, 128 for a small one
    bool largeKnob;          // draws from the large filmstrip
};

// Constant-initialised (IRECT is a literal type), so the table exists before
// any code runs and never changes; knobs keep references to its rows.
inline constexpr std::array<Control, kNumParams> kControls{{
    {{51, 272, 179, 400}, {68, 287, 162, 380}, {73, 382, 157, 404}, {24, 282, 182, 416}, 128, false},      // Pre-delay
    {{49, 91, 193, 235}, {58, 101, 184, 218}, {77, 220, 165, 244}, {26, 83, 217, 267}, 144, true},         // Size
    {{220, 91, 364, 235}, {229, 101, 355, 218}, {248, 220, 336, 244}, {225, 83, 416, 267}, 144, true},     // Decay
    {{416, 106, 544, 234}, {432, 121, 528, 218}, {437, 220, 523, 244}, {432, 113, 564, 255}, 128, false},  // Low Decay
    {{551, 106, 679, 234}, {567, 121, 663, 218}, {573, 220, 659, 244}, {570, 113, 702, 255}, 128, false},  // High Decay
    {{214, 272, 342, 400}, {231, 287, 325, 380}, {236, 382, 320, 404}, {195, 282, 353, 416}, 128, false},  // Motion
    {{376, 272, 504, 400}, {393, 287, 487, 380}, {398, 382, 482, 404}, {366, 282, 524, 416}, 128, false},  // Width
    {{544, 272, 672, 400}, {561, 287, 655, 380}, {566, 382, 650, 404}, {537, 282, 695, 416}, 128, false},  // Mix
}};

}  // namespace corvale_bitmap
