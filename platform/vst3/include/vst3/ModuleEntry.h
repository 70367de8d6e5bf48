#pragma once

#include "vst3/VST3Abi.h"

// The module's three exports, the only symbols a Linux host looks up. The
// module is built with hidden visibility; these alone are marked visible.
#define CORVALE_VST3_EXPORT extern "C" __attribute__((visibility("default")))

CORVALE_VST3_EXPORT Steinberg::IPluginFactory* GetPluginFactory();
CORVALE_VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
CORVALE_VST3_EXPORT bool ModuleExit();

// Defined by the plug-in's module: run on the first load and the last unload.
bool InitModule();
bool DeinitModule();

// Load counting behind ModuleEntry / ModuleExit: InitModule on 0 -> 1 (its
// result is the load's result, and a failed load is not counted), DeinitModule
// on 1 -> 0. An exit without an entry returns false and leaves the count at 0.
bool bundleEntry();
bool bundleExit();
