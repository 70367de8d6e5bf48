// What the first opening of the editor costs a process: the resident memory
// it adds and the time it takes, at 100 % and at 200 %. Each scale opens in a
// fresh child process, because the toolkit decodes its images once per
// process and keeps them for later openings.
//
//   corvale_editor_open_bench [--resources DIR] [--runs N]
//
// DIR: the bundle's Contents/Resources (art and fonts); default: the built
// bundle's. Prints, per scale, the median over N runs (default 5) of the
// resident memory added by the opening (after its first frame), the peak
// resident size during it, and the time from the open call to the end of the
// first frame; then what it costs the editor opened at 100 % to be sized to
// 150 %. Exits 1 when a run fails.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/Corvale.h"
#include "plugin/CorvaleProduct.h"
#include "editor/CorvaleEditor.h"
#include "igraphics/headless/IGraphicsHeadless.h"

namespace {

struct Figures {
    double addedMiB = 0, peakAddedMiB = 0, openMs = 0, openCpuMs = 0;
    double rescaledAddedMiB = 0, rescaleMs = 0;  // after the open editor went from 100 % to 150 %
};

// Resident and peak resident size of this process, in KiB.
bool ReadRss(long& residentKiB, long& peakKiB) {
    std::ifstream status("/proc/self/status");
    std::string key;
    residentKiB = peakKiB = -1;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> residentKiB;
        else if (key == "VmHWM:")
            status >> peakKiB;
        std::string rest;
        std::getline(status, rest);
    }
    return residentKiB >= 0 && peakKiB >= 0;
}

// CPU time of the calling thread, in ms: less disturbed by a busy machine
// than the wall clock.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Resets the peak to the current resident size (Linux 4.0 and later).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// In the child: opens a Corvale editor at the scale and measures it.
bool MeasureOpening(const std::string& resources, float scale, Figures& out) {
    Corvale::SetEditorFactory(&iplug::igraphics::MakeCorvaleEditor);  // as the bundle does when it loads
    Corvale plugin{iplug::InstanceInfo{}};
    // As a host's second opening after a close at this scale.
    if (scale != 1.f)
        plugin.RememberEditorSize(corvale_product::kEditorWidth, corvale_product::kEditorHeight, scale);
    auto makeGraphics = plugin.mCreateGraphicsFunc;
    plugin.mCreateGraphicsFunc = [&]() -> iplug::igraphics::IGraphics* {
        iplug::igraphics::IGraphics* g = makeGraphics ? makeGraphics() : nullptr;
        if (auto* headless = dynamic_cast<iplug::igraphics::IGraphicsHeadless*>(g))
            headless->SetResourceFolders(resources, "");
        return g;
    };

    long before = 0, peak = 0, after = 0;
    ResetPeak();
    if (!ReadRss(before, peak))
        return false;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMs();
    plugin.OpenWindow(nullptr);
    auto* ui = dynamic_cast<iplug::igraphics::IGraphicsHeadless*>(plugin.GetUI());
    if (!ui || !ui->RenderFrame())
        return false;
    const auto end = std::chrono::steady_clock::now();
    out.openCpuMs = ThreadCpuMs() - cpuStart;
    if (!ReadRss(after, peak))
        return false;
    // An editor without its art would measure nothing worth reporting.
    if (ui->GetPixel(int(360 * scale), int(30 * scale)) == iplug::igraphics::IColor(255, 29, 30, 27))
        return false;
    out.addedMiB = double(after - before) / 1024.0;
    out.peakAddedMiB = double(peak - before) / 1024.0;
    out.openMs = std::chrono::duration<double, std::milli>(end - start).count();
    if (scale == 1.f) {
        // A host sizing the open editor to 150 %: the images are wanted at
        // full resolution from now on.
        const auto rescaleStart = std::chrono::steady_clock::now();
        ui->Resize(corvale_product::kEditorWidth, corvale_product::kEditorHeight, 1.5f, false);
        if (!ui->RenderFrame())
            return false;
        out.rescaleMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - rescaleStart).count();
        if (!ReadRss(after, peak))
            return false;
        out.rescaledAddedMiB = double(after - before) / 1024.0;
    }
    plugin.CloseWindow();
    return true;
}

// One measurement in a fresh child process.
bool MeasureInChild(const std::string& resources, float scale, Figures& out) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fds[0]);
        Figures f;
        const bool ok = MeasureOpening(resources, scale, f);
        const bool written = ok && write(fds[1], &f, sizeof f) == ssize_t(sizeof f);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read_ok = read(fds[0], &out, sizeof out) == ssize_t(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--resources DIR] [--runs N]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources = CORVALE_BUNDLE_RESOURCES;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage(argv[0]);
        const char* value = argv[++i];
        if (arg == "--resources") {
            resources = value;
        } else if (arg == "--runs") {
            const char* end = value + std::strlen(value);
            const auto [ptr, ec] = std::from_chars(value, end, runs);
            if (ec != std::errc() || ptr != end || runs < 1 || runs > 100)
                return Usage(argv[0]);
        } else {
            return Usage(argv[0]);
        }
    }

    std::printf("first editor opening, median of %d runs, each in a fresh process (resources: %s)\n", runs,
                resources.c_str());
    std::printf("%6s  %18s  %22s  %16s  %14s\n", "scale", "resident added MiB", "peak resident added MiB",
                "open + frame ms", "of it CPU ms");
    std::vector<double> rescaledAdded, rescaleMs;
    for (const float scale : {1.f, 2.f}) {
        std::vector<double> added, peak, ms, cpu;
        for (int r = 0; r < runs; ++r) {
            Figures f;
            if (!MeasureInChild(resources, scale, f)) {
                std::fprintf(stderr, "%s: the opening at %g failed (no editor, or no art in %s)\n", argv[0],
                             double(scale), resources.c_str());
                return 1;
            }
            added.push_back(f.addedMiB);
            peak.push_back(f.peakAddedMiB);
            ms.push_back(f.openMs);
            cpu.push_back(f.openCpuMs);
            if (scale == 1.f) {
                rescaledAdded.push_back(f.rescaledAddedMiB);
                rescaleMs.push_back(f.rescaleMs);
            }
        }
        std::printf("%5.0f%%  %18.1f  %22.1f  %16.1f  %14.1f   (wall range %.1f..%.1f)\n", double(scale) * 100.0,
                    Median(added), Median(peak), Median(ms), Median(cpu), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()));
    }
    std::printf("then 100 %% -> 150 %% in the open editor: %.1f ms, resident added since before the opening %.1f MiB\n",
                Median(rescaleMs), Median(rescaledAdded));
    return 0;
}
