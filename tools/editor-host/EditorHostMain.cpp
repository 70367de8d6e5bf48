// Opens the editor of a VST3 bundle in an X11 window of its own, as a host
// does, and runs until closed or for a given time.
//   corvale-editor-host <bundle> [--preset N] [--size WxH] [--seconds S] [--screenshot out.png]
// --size is a resize by the host's user; --screenshot saves the editor's
// window after the first frames and ends. Prints what the editor asked of
// the host (size requests, edit gestures) when it ends.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "EditorHost.h"
#include "vst3host/HostObjects.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void Stop(int) { gStop = 1; }

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s <bundle> [--preset N] [--size WxH] [--seconds S] [--screenshot out.png]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage(argv[0]);
    int preset = -1, width = 0, height = 0;
    double seconds = -1;
    std::string screenshot;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage(argv[0]);
        const char* value = argv[++i];
        if (arg == "--preset")
            preset = std::atoi(value);
        else if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &width, &height) != 2)
                return Usage(argv[0]);
        } else if (arg == "--seconds")
            seconds = std::atof(value);
        else if (arg == "--screenshot")
            screenshot = value;
        else
            return Usage(argv[0]);
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    try {
        editorhost::EditorWindow window;
        vst3host::HostApplication host(u"Corvale editor host");
        vst3host::Module module(argv[1]);
        const Steinberg::PClassInfo2 info = vst3host::findEffectClass(module.factory());
        vst3host::Instance instance(module.factory(), info.cid, host);
        if (preset >= 0)
            instance.controller->setParamNormalized(65537, preset / 5.0);
        Steinberg::IPlugView* view = instance.controller->createView("editor");
        if (!view)
            throw std::runtime_error("the plug-in has no editor");
        const Steinberg::tresult attached = window.Open(view);
        view->release();
        if (attached != Steinberg::kResultOk)
            throw std::runtime_error("the editor did not attach");
        if (width > 0 && height > 0)
            window.HostResize(width, height);
        std::printf("editor window 0x%lx\n", window.ChildWindow());
        std::fflush(stdout);

        if (!screenshot.empty()) {
            window.Loop().RunFor(200);
            if (!window.CapturePNG(window.ChildWindow(), screenshot))
                throw std::runtime_error("no screenshot");
        } else {
            const auto start = std::chrono::steady_clock::now();
            while (!gStop &&
                   (seconds < 0 || std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)))
                window.Loop().Iterate(50);
        }
        window.Close();
        for (const auto& r : window.resizeRequests)
            std::printf("resize request %d x %d\n", r.width, r.height);
        std::printf("edits: %d begin, %d perform, %d end\n", instance.handler.begins.load(),
                    instance.handler.performs.load(), instance.handler.ends.load());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
