/*
 * Converts between UTF-8 and UTF-16 without ever failing: malformed input in either direction
 * becomes U+FFFD. The UTF-16 writer decodes one code point per turn and stops at the first one
 * that would not fit, so its output is always a prefix of whole code points followed by a
 * terminator.
 */
#pragma once

// UTF-8 <-> UTF-16 for the interface's String128 fields and TChar strings.

#include "vst3/VST3Abi.h"

#include <string>
#include <string_view>

namespace Steinberg {

// Copies utf8 into a NUL-terminated UTF-16 array of N units, cut at a code
// point boundary so that it fits. Malformed bytes become U+FFFD.
template <std::size_t N>
void copyUtf8ToUtf16(char16 (&out)[N], std::string_view utf8) {
    // An N of 0 would leave no slot for the terminator written after the loop.
    static_assert(N >= 1);
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead >> 5) == 0x6 || (lead >> 4) == 0xE || (lead >> 3) == 0x1E) {
            length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
            // 0x7F >> length keeps just the lead byte's payload bits: a 3-byte lead 0xE2 masked
            // with 0x0F gives 0x2.
            c = lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0u;
                if ((next >> 6) != 0x2) {
                    c = 0xFFFD;
                    // A missing or non-continuation byte ends the sequence just before it, so that
                    // byte is decoded afresh on the next turn: E2 82 41 gives U+FFFD, then 'A'.
                    length = k;
                    break;
                }
                c = (c << 6) | (next & 0x3F);
            }
            if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                c = 0xFFFD;
        }
        i += length;
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        // One unit always stays free for the terminator, and a surrogate pair is never split: with
        // a single slot left, U+1F600 ends the copy.
        if (used + units > N - 1)
            break;
        if (units == 2) {
            // For U+1F600, 0xF600 >> 10 is 0x3D and 0xF600 & 0x3FF is 0x200, giving the pair D83D
            // DE00.
            out[used++] = static_cast<char16>(0xD800 + ((c - 0x10000) >> 10));
            out[used++] = static_cast<char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[used++] = static_cast<char16>(c);
        }
    }
    out[used] = 0;
}

// A NUL-terminated UTF-16 string (a null pointer reads as empty) as UTF-8;
// unpaired surrogates become U+FFFD.
inline std::string utf16ToUtf8(const char16* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        char32_t c = *text;
        // text[1] is read only after a high surrogate; if it is the terminator, the pair test
        // fails and nothing past the end is read.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00);
            ++text;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace Steinberg
