#pragma once

namespace iplug {

// The per-instance creation record. Empty on this platform.
struct InstanceInfo {};

// The configuration a plug-in hands to the framework base. The framework keeps
// a copy for the instance's life; the strings must outlive it (literals).
struct Config {
    int nParams = 0;
    int nPresets = 0;
    const char* channelIOStr = "";  // e.g. "1-1 1-2 2-2": inputs-outputs per layout
    const char* pluginName = "";
    const char* productName = "";
    const char* mfrName = "";
    int vendorVersion = 0;  // major << 16 | minor << 8 | patch
    int uniqueID = 0;       // four-character codes, first character most significant
    int mfrID = 0;
    int latency = 0;  // samples
    bool plugDoesMidiIn = false;
    bool plugDoesMidiOut = false;
    bool plugDoesMPE = false;
    bool plugDoesChunks = false;
    int plugType = 0;  // 0 effect, 1 instrument, 2 MIDI effect
    bool plugHasUI = false;
    int plugWidth = 0;  // editor design size
    int plugHeight = 0;
    bool plugHostResize = false;  // the host may resize the editor
    int plugMinWidth = 0;
    int plugMaxWidth = 0;
    int plugMinHeight = 0;
    int plugMaxHeight = 0;
    const char* bundleID = "";
    const char* appGroupID = "";
};

}  // namespace iplug
