// An offline VST3 host: loads a bundle exactly as a host does (dlopen, the
// exported entry points, the factory) and renders a WAV file through its
// effect class. Reports the render time.
//
//   corvale-offline-host --bundle B.vst3 --in dry.wav --out wet.wav
//       [--preset INDEX|NAME] [--param ID=PLAIN]... [--layout 1-1|1-2|2-2]
//       [--block FRAMES] [--bits 32|64] [--tail SECONDS]
//   corvale-offline-host --bundle B.vst3 --list
//   corvale-offline-host --make-demo-input dry.wav

#include "vst3host/HostObjects.h"

#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

struct Options {
    std::string bundle, in, out, preset, demoOut;
    std::vector<std::pair<ParamID, double>> params;
    int32 nIn = 2, nOut = 2;
    int32 block = 512;
    int32 bits = 32;
    double tailSeconds = 2.0;
    bool list = false;
    bool help = false;
};

constexpr const char* kUsage =
    "usage: corvale-offline-host --bundle B.vst3 --in dry.wav --out wet.wav"
    " [--preset INDEX|NAME] [--param ID=PLAIN]... [--layout 1-1|1-2|2-2]"
    " [--block FRAMES] [--bits 32|64] [--tail SECONDS]\n"
    "       corvale-offline-host --bundle B.vst3 --list\n"
    "       corvale-offline-host --make-demo-input dry.wav";

[[noreturn]] void usage(const std::string& why) { throw std::runtime_error(why + "\n" + kUsage); }

template <class T>
T parseNumber(const std::string& text, const char* what) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        usage(std::string("not a number for ") + what + ": " + text);
    return value;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help") {
            o.help = true;
            return o;
        }
        if (arg == "--bundle") o.bundle = next();
        else if (arg == "--in") o.in = next();
        else if (arg == "--out") o.out = next();
        else if (arg == "--preset") o.preset = next();
        else if (arg == "--list") o.list = true;
        else if (arg == "--make-demo-input") o.demoOut = next();
        else if (arg == "--block") o.block = parseNumber<int32>(next(), "--block");
        else if (arg == "--bits") o.bits = parseNumber<int32>(next(), "--bits");
        else if (arg == "--tail") o.tailSeconds = parseNumber<double>(next(), "--tail");
        else if (arg == "--param") {
            const std::string v = next();
            const auto eq = v.find('=');
            if (eq == std::string::npos)
                usage("--param wants ID=PLAIN");
            o.params.emplace_back(parseNumber<ParamID>(v.substr(0, eq), "--param id"),
                                  parseNumber<double>(v.substr(eq + 1), "--param value"));
        } else if (arg == "--layout") {
            const std::string v = next();
            if (v == "1-1") { o.nIn = 1; o.nOut = 1; }
            else if (v == "1-2") { o.nIn = 1; o.nOut = 2; }
            else if (v == "2-2") { o.nIn = 2; o.nOut = 2; }
            else usage("--layout is one of 1-1, 1-2, 2-2");
        } else usage("unknown option " + arg);
    }
    if (o.block < 1 || o.block > 65536)
        usage("--block must lie in 1..65536");
    if (o.bits != 32 && o.bits != 64)
        usage("--bits is 32 or 64");
    if (!(o.tailSeconds >= 0 && o.tailSeconds <= 600))
        usage("--tail must lie in 0..600 seconds");
    return o;
}

struct Audio {
    double sampleRate = 48000;
    std::vector<std::vector<double>> channels;
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

Audio readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.channels < 1 || info.frames < 0 || info.samplerate < 1)
        throw std::runtime_error(path + ": no audio");
    std::vector<double> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(static_cast<std::size_t>(info.channels), std::vector<double>(static_cast<std::size_t>(got)));
    for (sf_count_t f = 0; f < got; ++f)
        for (int c = 0; c < info.channels; ++c)
            audio.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] =
                interleaved[static_cast<std::size_t>(f * info.channels + c)];
    return audio;
}

void writeWav(const std::string& path, const Audio& audio, int format) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels.size());
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    std::vector<double> interleaved(audio.frames() * audio.channels.size());
    for (std::size_t f = 0; f < audio.frames(); ++f)
        for (std::size_t c = 0; c < audio.channels.size(); ++c)
            interleaved[f * audio.channels.size() + c] = audio.channels[c][f];
    if (sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(audio.frames())) !=
        static_cast<sf_count_t>(audio.frames()))
        throw std::runtime_error("short write to " + path);
}

// Four seconds of stereo at 48 kHz: four drum-like hits (a decaying noise
// burst over a falling sine), then a soft C major chord. Deterministic.
Audio makeDemoInput() {
    Audio audio;
    audio.sampleRate = 48000;
    const std::size_t frames = 4 * 48000;
    audio.channels.assign(2, std::vector<double>(frames, 0.0));
    std::uint32_t noise = 0x12345678u;
    const double hitSeconds[] = {0.0, 0.5, 1.0, 1.25};
    for (double start : hitSeconds) {
        const auto first = static_cast<std::size_t>(start * 48000);
        for (std::size_t i = 0; i < 9600 && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / 48000;
            noise = noise * 1664525u + 1013904223u; // LCG (Numerical Recipes)
            const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            const double body = std::sin(2 * std::numbers::pi * (180 - 900 * t) * t) * std::exp(-t * 30);
            const double click = white * std::exp(-t * 120);
            const double s = 0.5 * body + 0.3 * click;
            audio.channels[0][first + i] += s;
            audio.channels[1][first + i] += s;
        }
    }
    const double chordHz[] = {261.63, 329.63, 392.00};
    const std::size_t chordStart = 2 * 48000;
    for (std::size_t i = 0; chordStart + i < frames; ++i) {
        const double t = static_cast<double>(i) / 48000;
        const double envelope = std::min(t / 0.02, 1.0) * std::exp(-t * 3);
        for (std::size_t n = 0; n < 3; ++n) {
            const double s = 0.12 * envelope * std::sin(2 * std::numbers::pi * chordHz[n] * t);
            audio.channels[n % 2][chordStart + i] += s;
            audio.channels[(n + 1) % 2][chordStart + i] += 0.5 * s;
        }
    }
    return audio;
}

int32 findPreset(IUnitInfo* unitInfo, const std::string& wanted, int32& count) {
    ProgramListInfo list{};
    if (unitInfo == nullptr || unitInfo->getProgramListCount() < 1 || unitInfo->getProgramListInfo(0, list) != kResultOk)
        throw std::runtime_error("the plug-in offers no preset list");
    count = list.programCount;
    for (int32 i = 0; i < list.programCount; ++i) {
        String128 name{};
        if (unitInfo->getProgramName(list.id, i, name) == kResultOk && vst3host::toUtf8(name) == wanted)
            return i;
    }
    int32 index = -1;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
    if (error == std::errc() && end == wanted.data() + wanted.size() && index >= 0 && index < list.programCount)
        return index;
    throw std::runtime_error("no preset named or numbered \"" + wanted + "\"");
}

// The program-change parameter's id, from its flag.
bool findProgramParameter(IEditController* controller, ParamID& id) {
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kIsProgramChange)) {
            id = info.id;
            return true;
        }
    }
    return false;
}

void listPlugin(vst3host::Instance& plug) {
    IEditController* controller = plug.controller;
    std::printf("parameters:\n");
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        String128 text{};
        controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text);
        std::printf("  %6u  %-12s default %s (%s)\n", info.id, vst3host::toUtf8(info.title).c_str(),
                    vst3host::toUtf8(text).c_str(), vst3host::toUtf8(info.units).c_str());
    }
    ProgramListInfo list{};
    if (plug.unitInfo != nullptr && plug.unitInfo->getProgramListInfo(0, list) == kResultOk) {
        std::printf("presets (%s):\n", vst3host::toUtf8(list.name).c_str());
        for (int32 i = 0; i < list.programCount; ++i) {
            String128 name{};
            plug.unitInfo->getProgramName(list.id, i, name);
            std::printf("  %d  %s\n", i, vst3host::toUtf8(name).c_str());
        }
    }
}

template <class Sample>
double render(vst3host::Instance& plug, const Audio& dry, Audio& wet, const Options& o,
              vst3host::ParameterChanges& firstBlockChanges) {
    const std::size_t total = dry.frames() + static_cast<std::size_t>(o.tailSeconds * dry.sampleRate);
    const auto block = static_cast<std::size_t>(o.block);
    std::vector<std::vector<Sample>> in(static_cast<std::size_t>(o.nIn), std::vector<Sample>(block));
    std::vector<std::vector<Sample>> out(static_cast<std::size_t>(o.nOut), std::vector<Sample>(block));
    std::vector<Sample*> inPtrs, outPtrs;
    for (auto& c : in) inPtrs.push_back(c.data());
    for (auto& c : out) outPtrs.push_back(c.data());
    wet.sampleRate = dry.sampleRate;
    wet.channels.assign(static_cast<std::size_t>(o.nOut), std::vector<double>(total));

    double processSeconds = 0;
    for (std::size_t pos = 0; pos < total; pos += block) {
        const std::size_t n = std::min(block, total - pos);
        for (std::size_t c = 0; c < in.size(); ++c) {
            // A mono input takes the mean of a stereo file; a stereo input repeats a mono file.
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t f = pos + i;
                double s = 0;
                if (f < dry.frames()) {
                    if (in.size() == 1 && dry.channels.size() >= 2)
                        s = 0.5 * (dry.channels[0][f] + dry.channels[1][f]);
                    else
                        s = dry.channels[std::min(c, dry.channels.size() - 1)][f];
                }
                in[c][i] = static_cast<Sample>(s);
            }
        }
        IParameterChanges* changes = pos == 0 ? &firstBlockChanges : nullptr;
        const auto started = std::chrono::steady_clock::now();
        tresult result;
        if constexpr (sizeof(Sample) == 4)
            result = plug.process32(inPtrs.data(), o.nIn, outPtrs.data(), o.nOut, static_cast<int32>(n), changes);
        else
            result = plug.process64(inPtrs.data(), o.nIn, outPtrs.data(), o.nOut, static_cast<int32>(n), changes);
        processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (result != kResultOk)
            throw std::runtime_error("process failed with " + std::to_string(result));
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = 0; i < n; ++i)
                wet.channels[c][pos + i] = out[c][i];
    }
    return processSeconds;
}

int run(const Options& o) {
    if (o.help) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    if (!o.demoOut.empty()) {
        writeWav(o.demoOut, makeDemoInput(), SF_FORMAT_FLOAT);
        std::printf("dry demo signal: %s\n", o.demoOut.c_str());
        return 0;
    }
    if (o.bundle.empty())
        usage("--bundle is required");
    vst3host::Module module(o.bundle);
    const PClassInfo2 effect = vst3host::findEffectClass(module.factory());
    vst3host::HostApplication host(u"Corvale offline host");
    vst3host::Instance plug(module.factory(), effect.cid, host);
    if (o.list) {
        std::printf("%s (%s, %s)\n", effect.name, effect.subCategories, effect.version);
        listPlugin(plug);
        return 0;
    }
    if (o.in.empty() || o.out.empty())
        usage("--in and --out are required");
    const Audio dry = readWav(o.in);

    // Edits arrive as a host sends them: through the controller on the main
    // thread, and again as points in the first block.
    vst3host::ParameterChanges firstBlock;
    if (!o.preset.empty()) {
        int32 count = 0;
        const int32 index = findPreset(plug.unitInfo, o.preset, count);
        ParamID programId = 0;
        if (!findProgramParameter(plug.controller, programId))
            throw std::runtime_error("the plug-in has no program-change parameter");
        const double normalized = count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
        plug.controller->setParamNormalized(programId, normalized);
        firstBlock.add(programId, 0, normalized);
    }
    for (const auto& [id, plain] : o.params) {
        const double normalized = plug.controller->plainParamToNormalized(id, plain);
        if (plug.controller->setParamNormalized(id, normalized) != kResultOk)
            throw std::runtime_error("the plug-in refused parameter " + std::to_string(id));
        firstBlock.add(id, 0, normalized);
    }

    plug.processMode = kOffline;
    plug.start(dry.sampleRate, o.block, o.bits == 64 ? kSample64 : kSample32, o.nIn, o.nOut);
    Audio wet;
    const double seconds = o.bits == 64 ? render<double>(plug, dry, wet, o, firstBlock)
                                        : render<float>(plug, dry, wet, o, firstBlock);
    plug.stop();
    writeWav(o.out, wet, o.bits == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT);

    const double audioSeconds = static_cast<double>(wet.frames()) / wet.sampleRate;
    std::printf("rendered %.2f s of audio (%d-%d, %d-bit, blocks of %d) in %.3f s: %.1f x real time\n",
                audioSeconds, o.nIn, o.nOut, o.bits, o.block, seconds, audioSeconds / std::max(seconds, 1e-9));
    std::printf("output: %s\n", o.out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvale-offline-host: %s\n", e.what());
        return 1;
    }
}
