// pixman (under cairo, which the module links for its editor) allocates its
// implementation tables in a library constructor and never frees them. A host
// that draws with cairo itself keeps pixman loaded for good; this test host
// does not, so every dlclose of the module would unload pixman and leave those
// tables unreachable, which LeakSanitizer reports as a leak of the module. Keep
// pixman resident from the start, as in a real host process.

#include <dlfcn.h>

namespace {

const bool pixmanResident = [] {
    return dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;
}();

}  // namespace
