#pragma once

#include <cstdint>

namespace iplug {

// A four-character code as a 32-bit value, first character in the most
// significant byte ('CvRb' -> 0x43765262).
constexpr std::int32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8)
                                     | static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// The per-instance creation record. Empty on this platform.
struct InstanceInfo {};

// The configuration a plug-in hands to the framework base. The framework keeps
// a copy for the instance's life; the strings must outlive it (literals).
struct Config {
    int nParams = 0;
    int nPresets = 0;
    const char* channelIOStr = "";   // e.g. "1-1 1-2 2-2": inputs-outputs per layout
    const char* pluginName = "";
    const char* productName = "";
    const char* mfrName = "";
    int vendorVersion = 0;           // major << 16 | minor << 8 | patch
    std::int32_t uniqueID = 0;
    std::int32_t mfrID = 0;
    int latency = 0;                 // samples
    bool plugDoesMidiIn = false;
    bool plugDoesMidiOut = false;
    bool plugDoesMPE = false;
    bool plugDoesChunks = false;
    int plugType = 0;                // 0 effect
    bool plugHasUI = false;
    int plugWidth = 0;               // editor design size
    int plugHeight = 0;
    bool plugHostResize = false;     // the host may resize the editor
    int plugMinWidth = 0;
    int plugMaxWidth = 0;
    int plugMinHeight = 0;
    int plugMaxHeight = 0;
    const char* bundleID = "";
    const char* appGroupID = "";
};

} // namespace iplug
