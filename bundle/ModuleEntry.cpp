// Compiled into the module itself (not through a static library, which would
// drop these unreferenced exports).

#include "vst3/ModuleEntry.h"

#include <mutex>

namespace {

std::mutex loadMutex;
int loadCount = 0;

}  // namespace

bool bundleEntry() {
    std::lock_guard lock(loadMutex);
    if (loadCount == 0 && !InitModule())
        return false;
    ++loadCount;
    return true;
}

bool bundleExit() {
    std::lock_guard lock(loadMutex);
    if (loadCount <= 0)
        return false;
    if (--loadCount == 0)
        DeinitModule();
    return true;
}

// catches everything
CORVALE_VST3_EXPORT bool ModuleEntry(void*) {
    try {
        return bundleEntry();
    } catch (...) {
        return false;
    }
}

// catches everything
CORVALE_VST3_EXPORT bool ModuleExit() {
    try {
        return bundleExit();
    } catch (...) {
        return false;
    }
}
