#pragma once

// What the product is: its names, version, class id, channel layouts, the
// sample rates it runs at and the editor's geometry. The one place these are
// written: the plug-in's configuration, the factory, the editor, the art
// generator, the tools and the test hosts read them from here, and CMake takes
// the project's version from kVersion below (keep it one line). No includes, so
// that anything can read it.

namespace corvale_product {

inline constexpr const char* kProductName = "Corvale Reverb";
inline constexpr const char* kVendorName = "Tarnwick Audio";
inline constexpr const char* kVersion = "4.0.0";
inline constexpr const char* kVendorUrl = "https://tarnwick-audio.example";
inline constexpr const char* kVendorEmail = "mailto:support@tarnwick-audio.example";
inline constexpr const char* kSubCategories = "Fx|Reverb";
inline constexpr const char* kBundleId = "com.tarnwickaudio.vst3.corvalereverb";
inline constexpr const char* kAppGroupId = "com.tarnwickaudio.shared";

// The class id: two words, then the vendor's and the product's four-character
// codes as the last two.
inline constexpr unsigned kClassIdWord1 = 0xF2AEE70D;
inline constexpr unsigned kClassIdWord2 = 0x00DE4F4E;
inline constexpr char kVendorCode[5] = "Trnk";
inline constexpr char kProductCode[5] = "CvRb";

// Inputs-outputs per channel layout.
inline constexpr const char* kChannelLayouts = "1-1 1-2 2-2";

// The sample rates the reverb runs at, both ends included; at any other rate
// the plug-in passes its input through dry. The engine holds the same range
// (it sees nothing of plugin/); plugin/Corvale.cpp checks that the two agree.
inline constexpr double kMinSampleRateHz = 8000.0;
inline constexpr double kMaxSampleRateHz = 384000.0;

// The editor: design size, frame rate and the window's size limits.
inline constexpr int kEditorWidth = 720;
inline constexpr int kEditorHeight = 464;
inline constexpr int kEditorFps = 60;
inline constexpr int kEditorMinWidth = 240;
inline constexpr int kEditorMaxWidth = 2160;
inline constexpr int kEditorMinHeight = 154;
inline constexpr int kEditorMaxHeight = 1392;
inline constexpr bool kEditorHostResize = true;

}  // namespace corvale_product
