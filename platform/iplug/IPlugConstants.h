#pragma once

#include <cstdint>

namespace iplug {

// Host parameter ids beyond the plug-in's own 0..NParams()-1.
inline constexpr std::uint32_t kBypassParamId = 65536;
inline constexpr std::uint32_t kPresetParamId = 65537;

// The most channels one side of a layout may have.
inline constexpr int kMaxChannels = 8;

enum ERoute { kInput = 0, kOutput = 1 };

}  // namespace iplug
