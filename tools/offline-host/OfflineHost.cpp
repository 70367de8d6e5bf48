// An offline VST3 host: loads a bundle exactly as a host does (dlopen, the
// exported entry points, the factory) and renders a WAV file through its
// effect class. Reports the render time. Output files are 32- or 64-bit
// float WAV.
//
//   corvale-offline-host --bundle B.vst3 --in dry.wav --out wet.wav
//       [--preset INDEX|NAME] [--param ID=PLAIN]... [--layout 1-1|1-2|2-2]
//       [--block FRAMES] [--bits 32|64] [--tail SECONDS]
//   corvale-offline-host --bundle B.vst3 --list
//   corvale-offline-host --make-demo-input dry.wav
//
// A --param value is plain, in the parameter's units (--list shows them and
// their ranges); one outside the parameter's range is clamped, with a notice on
// stderr. The input is mono or stereo; stderr says when it is mixed or spread
// to fit the layout. An input whose sample rate the reverb does not run at gets
// a warning (the plug-in passes it through dry), and so does one that holds
// less audio than its header gives (what it holds is rendered).

#include "engine/CorvaleParameterBounds.h"
#include "plugin/CorvaleProduct.h"
#include "vst3host/HostObjects.h"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A --param as given: its text (for messages) and its parts.
struct ParamEdit {
    std::string text;
    ParamID id = 0;
    double plain = 0;
};

struct Options {
    std::string bundle, in, out, preset, demoOut;
    std::vector<ParamEdit> params;
    int32 nIn = 2, nOut = 2;
    int32 block = 512;
    int32 bits = 32;
    double tailSeconds = 2.0;
    bool list = false;
    bool help = false;
};

constexpr const char* kUsage = "usage: corvale-offline-host --bundle B.vst3 --in dry.wav --out wet.wav"
                               " [--preset INDEX|NAME] [--param ID=PLAIN]... [--layout 1-1|1-2|2-2]"
                               " [--block FRAMES] [--bits 32|64] [--tail SECONDS]\n"
                               "       corvale-offline-host --bundle B.vst3 --list\n"
                               "       corvale-offline-host --make-demo-input dry.wav";

[[noreturn]] void usage(const std::string& why) { throw std::runtime_error(why + "\n" + kUsage); }

std::string shortText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// --help after the usage line. The {names} are filled in from the product's
// rate range and the parameter bounds.
constexpr const char* kHelp = R"(
Renders a WAV file through the plug-in, loading the bundle as a host does.
The reverb runs at input rates from {minRate} to {maxRate} Hz; at any other rate
the plug-in passes the audio through dry, and a warning says so.

  --bundle B.vst3         the plug-in bundle to load
  --in dry.wav            the input, mono or stereo (more channels are refused).
                          A stereo input to --layout 1-1 or 1-2 is mixed to
                          (L+R)/2, a mono one to 2-2 goes to both inputs; stderr
                          says so. A file that holds less audio than its header
                          gives is rendered as far as it goes, with a warning.
  --out wet.wav           the output: 32- or 64-bit float WAV at the input's rate
  --preset INDEX|NAME     a factory preset first, its name in any case (--list
                          shows them)
  --param ID=PLAIN        a parameter value in its unit, after the preset; may
                          be repeated (--list shows ids, units and ranges; a
                          value outside the range is clamped, with a notice)
  --layout 1-1|1-2|2-2    plug-in inputs-outputs (default 2-2)
  --block FRAMES          frames per process call, 1 to 65536 (default 512)
  --bits 32|64            the sample size processed and written (default 32)
  --tail SECONDS          how long to go on rendering after the input ends,
                          0 to 600 (default 2). The reverb falls 60 dB over the
                          Decay time (up to {maxDecay} s), its lows and highs over Decay
                          x Low Decay and x High Decay (up to {longestDecay} s), so 2 s cuts
                          a long decay off. For the whole tail give the longest
                          of these and half again, which takes it 90 dB down:
                          --tail {exampleTail} for a Decay of {maxDecay} s at the default Low
                          Decay of {defaultLowDecay} % and High Decay of {defaultHighDecay} %.
  --list                  the plug-in's parameters (id, default, range and
                          unit) and presets; needs --bundle
  --make-demo-input F     writes a 4 s stereo demo input to F
  --help                  this text
)";

std::string helpText() {
    const auto& decay = corvale::kCorvaleParameterBounds[corvale::kDecay];
    const auto& lowDecay = corvale::kCorvaleParameterBounds[corvale::kLowDecay];
    const auto& highDecay = corvale::kCorvaleParameterBounds[corvale::kHighDecay];
    // The band that rings longest, in % of Decay: at most, and by default.
    const double longestPercent = std::max({100.0, lowDecay.upperBound, highDecay.upperBound});
    const double defaultLongestPercent = std::max({100.0, lowDecay.defaultValue, highDecay.defaultValue});
    const std::pair<const char*, double> values[] = {
        {"{minRate}", corvale_product::kMinSampleRateHz},
        {"{maxRate}", corvale_product::kMaxSampleRateHz},
        {"{maxDecay}", decay.upperBound},
        {"{longestDecay}", decay.upperBound * longestPercent * 0.01},
        // Half again the 60 dB time is 90 dB.
        {"{exampleTail}", 1.5 * decay.upperBound * defaultLongestPercent * 0.01},
        {"{defaultLowDecay}", lowDecay.defaultValue},
        {"{defaultHighDecay}", highDecay.defaultValue},
    };
    std::string text = std::string(kUsage) + "\n" + kHelp;
    for (const auto& [name, value] : values)
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.replace(at, std::strlen(name), shortText(value));
    return text;
}

// The whole text as a number, no trailing characters allowed. For a floating
// point type this also reads "nan" and "inf": the callers refuse those.
template <class T>
bool readNumber(const std::string& text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

template <class T>
T parseNumber(const std::string& text, const char* what) {
    T value{};
    if (!readNumber(text, value))
        usage(std::string(what) + " " + text + ": not a" + (std::is_floating_point_v<T> ? "" : "n integer") +
              " number");
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            usage(std::string(what) + " " + text + ": not a finite number");
    return value;
}

ParamEdit parseParam(const std::string& text) {
    ParamEdit edit{text};
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        usage("--param " + text + ": wants ID=PLAIN, e.g. 7=40 (--list shows the ids)");
    if (!readNumber(text.substr(0, eq), edit.id))
        usage("--param " + text + ": the id is not a parameter id (--list shows them)");
    if (!readNumber(text.substr(eq + 1), edit.plain))
        usage("--param " + text + ": the value is not a number");
    if (!std::isfinite(edit.plain))
        usage("--param " + text + ": the value is not a finite number");
    return edit;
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
        if (arg == "--bundle")
            o.bundle = next();
        else if (arg == "--in")
            o.in = next();
        else if (arg == "--out")
            o.out = next();
        else if (arg == "--preset")
            o.preset = next();
        else if (arg == "--list")
            o.list = true;
        else if (arg == "--make-demo-input")
            o.demoOut = next();
        else if (arg == "--block")
            o.block = parseNumber<int32>(next(), "--block");
        else if (arg == "--bits")
            o.bits = parseNumber<int32>(next(), "--bits");
        else if (arg == "--tail")
            o.tailSeconds = parseNumber<double>(next(), "--tail");
        else if (arg == "--param")
            o.params.push_back(parseParam(next()));
        else if (arg == "--layout") {
            const std::string v = next();
            if (v == "1-1") {
                o.nIn = 1;
                o.nOut = 1;
            } else if (v == "1-2") {
                o.nIn = 1;
                o.nOut = 2;
            } else if (v == "2-2") {
                o.nIn = 2;
                o.nOut = 2;
            } else
                usage("--layout is one of 1-1, 1-2, 2-2");
        } else
            usage("unknown option " + arg);
    }
    if (o.block < 1 || o.block > 65536)
        usage("--block " + std::to_string(o.block) + ": not in 1..65536 frames");
    if (o.bits != 32 && o.bits != 64)
        usage("--bits " + std::to_string(o.bits) + ": 32 or 64 only");
    if (!(o.tailSeconds >= 0 && o.tailSeconds <= 600))
        usage("--tail " + shortText(o.tailSeconds) + ": not in 0..600 seconds");
    return o;
}

struct Audio {
    double sampleRate = 48000;
    std::vector<std::vector<double>> channels;
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// The seconds of audio a RIFF WAVE file's header gives when the file ends
// before them, else 0. libsndfile takes such a file's length from what is
// there and says nothing of the rest. A streamed file's length 0xFFFFFFFF
// means "not known", not a promise.
double cutShortWavSeconds(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto fileBytes = static_cast<std::uint64_t>(std::max<std::streamoff>(0, file.tellg()));
    const auto read = [&](std::uint64_t at, unsigned char* bytes, std::size_t count) {
        return bool(file.seekg(std::streamoff(at)).read(reinterpret_cast<char*>(bytes), std::streamsize(count)));
    };
    const auto u32 = [](const unsigned char* p) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    unsigned char bytes[12];
    if (!read(0, bytes, 12) || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return 0;
    std::uint32_t bytesPerSecond = 0;
    for (std::uint64_t at = 12; at + 8 <= fileBytes && read(at, bytes, 8);) {
        const std::uint32_t size = u32(bytes + 4);
        if (std::memcmp(bytes, "fmt ", 4) == 0 && size >= 12 && read(at + 8, bytes, 12))
            bytesPerSecond = u32(bytes + 8);  // after the format tag, channels and rate
        else if (std::memcmp(bytes, "data", 4) == 0)
            return size != 0xFFFFFFFFu && size > fileBytes - (at + 8) && bytesPerSecond > 0
                ? double(size) / bytesPerSecond
                : 0;
        at += 8 + std::uint64_t(size) + (size & 1);
    }
    return 0;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

Audio readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.channels < 1 || info.frames < 0 || info.samplerate < 1)
        throw std::runtime_error(path + ": no audio");
    // Which of more channels go where is the user's to say (quad, surround
    // and ambisonic files share no order): dropping or mixing them here would
    // write a file that sounds plausible and is wrong.
    if (info.channels > 2)
        throw std::runtime_error(path + " has " + std::to_string(info.channels) +
                                 " channels; the plug-in takes mono or stereo: mix it down to one or two first");
    std::vector<double> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
    // A file cut short: a WAV header that gives more than the file holds, or a
    // decoder (FLAC, say) that stops before the length its header gives. The
    // frames read are sound, so they are rendered; a file that holds none
    // leaves nothing to render.
    const double heldSeconds = double(got) / info.samplerate;
    const double claimedSeconds = std::max(cutShortWavSeconds(path), double(info.frames) / info.samplerate);
    if (claimedSeconds > heldSeconds) {
        const std::string cut =
            path + " is cut short: its header gives " + secondsText(claimedSeconds) + " of audio, the file holds ";
        if (got <= 0)
            throw std::runtime_error(cut + "none");
        std::fprintf(stderr, "corvale-offline-host: warning: %s%s; rendering what it holds\n", cut.c_str(),
                     secondsText(heldSeconds).c_str());
    }
    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(static_cast<std::size_t>(info.channels), std::vector<double>(static_cast<std::size_t>(got)));
    for (sf_count_t f = 0; f < got; ++f)
        for (int c = 0; c < info.channels; ++c)
            audio.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] =
                interleaved[static_cast<std::size_t>(f * info.channels + c)];
    return audio;
}

// The file as readers expect a non-PCM WAVE file: RIFF, an 18-byte "fmt "
// chunk (WAVE_FORMAT_IEEE_FLOAT with its cbSize present, zero), a "fact" chunk
// holding the frame count, then the samples. libsndfile writes float files
// with a 16-byte fmt chunk, which sox reports as a header missing its extended
// part. The samples go to a file beside the target, renamed over it once
// complete, so a failed write leaves an earlier file of that name as it was.
constexpr std::uint64_t kWavHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
constexpr std::uint64_t kWavMaxBytes = 0xFFFFFFFFull + 8;  // the RIFF size field counts all but 8 bytes

std::uint64_t wavFileBytes(std::size_t frames, std::size_t channels, int bytesPerSample) {
    return kWavHeaderBytes + std::uint64_t(frames) * channels * std::uint64_t(bytesPerSample);
}

void refuseOversizedWav(const std::string& path, std::size_t frames, std::size_t channels, int bytesPerSample) {
    const std::uint64_t bytes = wavFileBytes(frames, channels, bytesPerSample);
    if (bytes > kWavMaxBytes)
        throw std::runtime_error(path + ": " + shortText(double(bytes) / (1u << 30)) +
                                 " GiB of audio; a WAV file holds at most 4 GiB");
}

template <class Sample>
void appendLittleEndian(std::vector<unsigned char>& bytes, Sample value) {
    using Bits = std::conditional_t<sizeof(Sample) == 2, std::uint16_t,
                                    std::conditional_t<sizeof(Sample) == 4, std::uint32_t, std::uint64_t>>;
    const auto bits = std::bit_cast<Bits>(value);
    for (std::size_t i = 0; i < sizeof(Sample); ++i)
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

template <class Sample>
void writeWav(const std::string& path, const Audio& audio) {
    static_assert(std::is_same_v<Sample, float> || std::is_same_v<Sample, double>);
    const std::size_t channels = audio.channels.size(), frames = audio.frames();
    refuseOversizedWav(path, frames, channels, sizeof(Sample));
    const std::uint64_t fileBytes = wavFileBytes(frames, channels, sizeof(Sample));
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    const auto frameBytes = static_cast<std::uint16_t>(channels * sizeof(Sample));

    std::vector<unsigned char> bytes;
    bytes.reserve(std::size_t(kWavHeaderBytes));
    const auto tag = [&](const char* fourCC) { bytes.insert(bytes.end(), fourCC, fourCC + 4); };
    tag("RIFF");
    appendLittleEndian(bytes, static_cast<std::uint32_t>(fileBytes - 8));
    tag("WAVE");
    tag("fmt ");
    appendLittleEndian(bytes, std::uint32_t{18});
    appendLittleEndian(bytes, std::uint16_t{3});  // WAVE_FORMAT_IEEE_FLOAT
    appendLittleEndian(bytes, static_cast<std::uint16_t>(channels));
    appendLittleEndian(bytes, rate);
    appendLittleEndian(bytes, rate * frameBytes);
    appendLittleEndian(bytes, frameBytes);
    appendLittleEndian(bytes, static_cast<std::uint16_t>(8 * sizeof(Sample)));
    appendLittleEndian(bytes, std::uint16_t{0});  // cbSize: no further format bytes
    tag("fact");
    appendLittleEndian(bytes, std::uint32_t{4});
    appendLittleEndian(bytes, static_cast<std::uint32_t>(frames));
    tag("data");
    appendLittleEndian(bytes, static_cast<std::uint32_t>(std::uint64_t(frames) * frameBytes));

    const std::string partial = path + ".partial-" + std::to_string(::getpid());
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    int error = 0;
    const auto put = [&] {
        if (error == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            error = errno != 0 ? errno : EIO;
    };
    put();
    constexpr std::size_t kFramesPerWrite = 4096;
    for (std::size_t first = 0; error == 0 && first < frames; first += kFramesPerWrite) {
        bytes.clear();
        for (std::size_t f = first; f < std::min(frames, first + kFramesPerWrite); ++f)
            for (const auto& channel : audio.channels)
                appendLittleEndian(bytes, static_cast<Sample>(channel[f]));
        put();
    }
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(partial.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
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
            noise = noise * 1664525u + 1013904223u;  // LCG (Numerical Recipes)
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

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The preset a --preset names, by its name in any case or by its index.
int32 findPreset(IUnitInfo* unitInfo, const std::string& wanted, int32& count) {
    ProgramListInfo list{};
    if (unitInfo == nullptr || unitInfo->getProgramListCount() < 1 ||
        unitInfo->getProgramListInfo(0, list) != kResultOk)
        throw std::runtime_error("the plug-in offers no preset list");
    count = list.programCount;
    std::string names;
    for (int32 i = 0; i < list.programCount; ++i) {
        String128 name{};
        if (unitInfo->getProgramName(list.id, i, name) != kResultOk)
            continue;
        if (sameIgnoringCase(vst3host::toUtf8(name), wanted))
            return i;
        names += (names.empty() ? "" : ", ") + std::to_string(i) + " " + vst3host::toUtf8(name);
    }
    int32 index = -1;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
    if (error == std::errc() && end == wanted.data() + wanted.size() && index >= 0 && index < list.programCount)
        return index;
    throw std::runtime_error("no preset named or numbered \"" + wanted + "\"; the presets are " + names);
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

bool findParameter(IEditController* controller, ParamID id, ParameterInfo& info) {
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && info.id == id)
            return true;
    return false;
}

// A parameter's plain range, from the ends of its normalized one.
struct PlainRange {
    double low, high;
};

PlainRange plainRange(IEditController* controller, ParamID id) {
    const double atZero = controller->normalizedParamToPlain(id, 0.0);
    const double atOne = controller->normalizedParamToPlain(id, 1.0);
    return {std::min(atZero, atOne), std::max(atZero, atOne)};
}

// " ms" for a parameter in ms, nothing for one without a unit.
std::string unitSuffix(const ParameterInfo& info) {
    const std::string units = vst3host::toUtf8(info.units);
    return units.empty() ? units : " " + units;
}

// The normalized value a --param asks for, in the parameter's own terms: an
// id the plug-in does not list, a read-only parameter and a value between the
// steps of a stepped one are refused; a value outside the range is taken to
// the nearer end, with a notice of what the plug-in will use.
double normalizedForEdit(IEditController* controller, const ParamEdit& edit) {
    ParameterInfo info{};
    if (!findParameter(controller, edit.id, info))
        throw std::runtime_error("--param " + edit.text + ": the plug-in has no parameter " + std::to_string(edit.id) +
                                 " (--list shows them)");
    const std::string name = vst3host::toUtf8(info.title);
    if (info.flags & ParameterInfo::kIsReadOnly)
        throw std::runtime_error("--param " + edit.text + ": " + name + " is read-only");
    const auto [low, high] = plainRange(controller, edit.id);
    if (info.stepCount > 0 && edit.plain != std::round(edit.plain))
        throw std::runtime_error("--param " + edit.text + ": " + name + " takes whole steps from " + shortText(low) +
                                 " to " + shortText(high));
    const double plain = std::clamp(edit.plain, low, high);
    const double normalized = std::clamp(controller->plainParamToNormalized(edit.id, plain), 0.0, 1.0);
    // The ends come back through the parameter's curve, a rounding step away
    // from the printed range at most: only a value beyond that is clamped.
    const double slack = 1e-9 * (high - low);
    if (edit.plain < low - slack || edit.plain > high + slack) {
        String128 text{};
        controller->getParamStringByValue(edit.id, normalized, text);
        std::fprintf(stderr, "corvale-offline-host: --param %s: %s clamped to %s%s\n", edit.text.c_str(), name.c_str(),
                     vst3host::toUtf8(text).c_str(), unitSuffix(info).c_str());
    }
    return normalized;
}

void listPlugin(vst3host::Instance& plug) {
    IEditController* controller = plug.controller;
    std::printf("parameters (--param ID=PLAIN takes a value in the range shown):\n");
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        String128 text{};
        controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text);
        const std::string unit = unitSuffix(info);
        const auto [low, high] = plainRange(controller, info.id);
        const std::string range =
            shortText(low) + " to " + shortText(high) + unit + (info.stepCount > 0 ? " in whole steps" : "");
        std::printf("  %6u  %-12s default %-14s range %s\n", info.id, vst3host::toUtf8(info.title).c_str(),
                    (vst3host::toUtf8(text) + unit).c_str(), range.c_str());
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
    for (auto& c : in)
        inPtrs.push_back(c.data());
    for (auto& c : out)
        outPtrs.push_back(c.data());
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
                    if (in.size() == 1 && dry.channels.size() == 2)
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
        std::printf("%s", helpText().c_str());
        return 0;
    }
    if (!o.demoOut.empty()) {
        writeWav<float>(o.demoOut, makeDemoInput());
        std::printf("dry demo signal: %s\n", o.demoOut.c_str());
        return 0;
    }
    if (o.bundle.empty())
        usage(o.list ? "--list needs --bundle: it lists what the plug-in reports" : "--bundle is required");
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
    namespace product = corvale_product;
    if (!(dry.sampleRate >= product::kMinSampleRateHz && dry.sampleRate <= product::kMaxSampleRateHz))
        std::fprintf(stderr,
                     "corvale-offline-host: warning: %s is at %s Hz; the reverb runs at %s to %s Hz and passes any "
                     "other rate through dry\n",
                     o.in.c_str(), shortText(dry.sampleRate).c_str(), shortText(product::kMinSampleRateHz).c_str(),
                     shortText(product::kMaxSampleRateHz).c_str());
    const std::string layout = std::to_string(o.nIn) + "-" + std::to_string(o.nOut);
    if (o.nIn == 1 && dry.channels.size() == 2)
        std::fprintf(
            stderr,
            "corvale-offline-host: %s is stereo and --layout %s has one input channel: the plug-in gets (L+R)/2\n",
            o.in.c_str(), layout.c_str());
    else if (o.nIn == 2 && dry.channels.size() == 1)
        std::fprintf(
            stderr,
            "corvale-offline-host: %s is mono and --layout %s has two input channels: the plug-in gets it on both\n",
            o.in.c_str(), layout.c_str());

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
    for (const ParamEdit& edit : o.params) {
        const double normalized = normalizedForEdit(plug.controller, edit);
        if (plug.controller->setParamNormalized(edit.id, normalized) != kResultOk)
            throw std::runtime_error("--param " + edit.text + ": the plug-in refused the value");
        firstBlock.add(edit.id, 0, normalized);
    }

    refuseOversizedWav(o.out, dry.frames() + static_cast<std::size_t>(o.tailSeconds * dry.sampleRate),
                       static_cast<std::size_t>(o.nOut), o.bits / 8);
    plug.processMode = kOffline;
    plug.start(dry.sampleRate, o.block, o.bits == 64 ? kSample64 : kSample32, o.nIn, o.nOut);
    Audio wet;
    const double seconds =
        o.bits == 64 ? render<double>(plug, dry, wet, o, firstBlock) : render<float>(plug, dry, wet, o, firstBlock);
    plug.stop();
    if (o.bits == 64)
        writeWav<double>(o.out, wet);
    else
        writeWav<float>(o.out, wet);

    const double audioSeconds = static_cast<double>(wet.frames()) / wet.sampleRate;
    std::printf("rendered %.2f s of audio (%d-%d, %d-bit, blocks of %d) in %.3f s: %.1f x real time\n", audioSeconds,
                o.nIn, o.nOut, o.bits, o.block, seconds, audioSeconds / std::max(seconds, 1e-9));
    std::printf("output: %s\n", o.out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvale-offline-host: %s\n", e.what());
        return 1;
    }
}
