#include "CorvaleEditorHooks.h"

// Weak: a build that links the editor replaces both.
__attribute__((weak)) iplug::igraphics::IGraphics* CorvaleMakeGraphics(Corvale& /*plugin*/, int /*width*/,
                                                                         int /*height*/, int /*fps*/,
                                                                         float /*scale*/) {
    return nullptr;
}

__attribute__((weak)) void CorvaleLayout(iplug::igraphics::IGraphics* /*graphics*/) {}
