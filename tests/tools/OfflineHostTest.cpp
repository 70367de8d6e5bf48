// The offline host as a user runs it on the built bundle: what it refuses and
// how it says so, the notice for a clamped value, what it tells of the
// parameters, of input rates the reverb does not run at, of an input cut short
// and of channels mixed or spread to fit the layout, and WAV files that
// libsndfile and sox read without a complaint.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolRun.h"

namespace tooltest {
namespace {

struct WavFile {
    bool opened = false;
    SF_INFO info{};
    std::vector<double> samples;  // interleaved
    std::string log;              // libsndfile's account of the header
};

WavFile ReadWav(const std::string& path) {
    WavFile wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr)
        return wav;
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    wav.opened = true;
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    wav.log = log;
    wav.samples.resize(std::size_t(wav.info.frames) * std::size_t(wav.info.channels));
    wav.samples.resize(std::size_t(sf_readf_double(file, wav.samples.data(), wav.info.frames)) *
                       std::size_t(wav.info.channels));
    return wav;
}

// libsndfile marks what it finds wrong in a header with these words. It
// accepts a float file whose fmt chunk stops before cbSize, which sox and
// others warn about: a non-PCM format's fmt chunk must be 18 bytes or more.
void ExpectCleanHeader(const WavFile& wav, const std::string& path) {
    std::string log = wav.log;
    std::transform(log.begin(), log.end(), log.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* mark : {"***", "should", "warning", "bad", "error", "missing"})
        EXPECT_EQ(log.find(mark), std::string::npos) << path << ": " << wav.log;
    EXPECT_NE(log.find("fmt  : 18\n"), std::string::npos) << path << ": " << wav.log;
}

// Noise at any rate, as a user's file might come: mono 32-bit float WAV
// unless said otherwise. The same noise for the same channels, whatever the
// length. Returns the samples, interleaved.
std::vector<float> WriteNoiseWav(const std::string& path, int sampleRate, std::size_t frames, int channels = 1,
                                 int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    std::vector<float> samples(frames * std::size_t(channels));
    std::uint32_t state = 0x2545F491u;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;  // LCG (Numerical Recipes)
        sample = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file != nullptr) {
        EXPECT_EQ(sf_writef_float(file, samples.data(), sf_count_t(frames)), sf_count_t(frames));
        sf_close(file);
    }
    return samples;
}

class OfflineHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new std::string(FreshFolder("offline-host"));
        ASSERT_EQ(RunTool({OFFLINE_HOST, "--make-demo-input", Dry()}).exitCode, 0);
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }
    static std::string Dry() { return *folder + "/dry.wav"; }
    static std::string Path(const std::string& name) { return *folder + "/" + name; }

    // The demo signal through the bundle into `out`, with a short tail.
    static ToolRun Render(const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> argv = {OFFLINE_HOST, "--bundle", CORVALE_BUNDLE_PATH, "--in", Dry(), "--out", out,
                                         "--tail",     "0.1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunTool(argv);
    }

    static inline std::string* folder = nullptr;
};

TEST_F(OfflineHost, RefusesBadInputWithItsReasonAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the first line of stderr, after the program's name
    };
    const std::string missing = Path("missing.wav"), noFolder = Path("no-folder/wet.wav");
    const std::string quad = Path("quad.wav"), empty = Path("cut-to-nothing.wav");
    WriteNoiseWav(quad, 48000, 4800, 4);
    WriteNoiseWav(empty, 48000, 48000);  // then cut to its header
    std::filesystem::resize_file(empty, std::filesystem::file_size(empty) - 48000 * sizeof(float));
    const std::vector<Case> cases = {
        {{"--param", "2=nan"}, "--param 2=nan: the value is not a finite number"},
        {{"--param", "2=inf"}, "--param 2=inf: the value is not a finite number"},
        {{"--param", "2="}, "--param 2=: the value is not a number"},
        {{"--param", "2=1.5x"}, "--param 2=1.5x: the value is not a number"},
        {{"--param", "x=1"}, "--param x=1: the id is not a parameter id (--list shows them)"},
        {{"--param", "99=1"}, "--param 99=1: the plug-in has no parameter 99 (--list shows them)"},
        {{"--param", "7"}, "--param 7: wants ID=PLAIN, e.g. 7=40 (--list shows the ids)"},
        {{"--param", "65536=0.5"}, "--param 65536=0.5: Bypass takes whole steps from 0 to 1"},
        {{"--block", "0"}, "--block 0: not in 1..65536 frames"},
        {{"--block", "256x"}, "--block 256x: not an integer number"},
        {{"--bits", "17"}, "--bits 17: 32 or 64 only"},
        {{"--tail", "nan"}, "--tail nan: not a finite number"},
        {{"--tail", "601"}, "--tail 601: not in 0..600 seconds"},
        {{"--layout", "2-1"}, "--layout is one of 1-1, 1-2, 2-2"},
        {{"--preset", "Cathedral"},
         "no preset named or numbered \"Cathedral\"; the presets are 0 Corvale, 1 Short Room, 2 Studio, 3 Chamber, "
         "4 Hall, 5 Long and Dark"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--block"}, "--block needs a value"},
        {{"--in", missing}, "cannot read " + missing + ": System error : No such file or directory."},
        {{"--out", noFolder}, "cannot write " + noFolder + ": No such file or directory"},
        {{"--in", quad}, quad + " has 4 channels; the plug-in takes mono or stereo: mix it down to one or two first"},
        {{"--in", empty}, empty + " is cut short: its header gives 1.00 s of audio, the file holds none"},
    };
    const std::string out = Path("refused.wav");
    for (const Case& c : cases) {
        const ToolRun run = Render(out, c.args);
        const std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(run.exitCode, 1) << shown;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "corvale-offline-host: " + c.message) << shown;
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
        EXPECT_FALSE(std::filesystem::exists(noFolder)) << shown;
        std::filesystem::remove(out);
    }
}

TEST_F(OfflineHost, SaysWhatItClampsAValueToAndRendersThatValue) {
    struct Case {
        std::string asked, notice, same;  // same: the in-range value it must render alike
    };
    const std::vector<Case> cases = {
        {"7=500", "Mix clamped to 100.0 %", "7=100"},
        {"7=-3", "Mix clamped to 0.0 %", "7=0"},
        {"2=0.01", "Decay clamped to 0.20 s", "2=0.2"},
        {"65537=9", "Preset clamped to Long and Dark", "65537=5"},
    };
    for (const Case& c : cases) {
        const ToolRun clamped = Render(Path("clamped.wav"), {"--param", c.asked});
        EXPECT_EQ(clamped.exitCode, 0) << c.asked;
        EXPECT_EQ(clamped.err, "corvale-offline-host: --param " + c.asked + ": " + c.notice + "\n");
        const ToolRun inRange = Render(Path("in-range.wav"), {"--param", c.same});
        EXPECT_EQ(inRange.exitCode, 0) << c.same;
        EXPECT_EQ(inRange.err, "") << c.same;  // nothing to say about a value in range
        const WavFile a = ReadWav(Path("clamped.wav")), b = ReadWav(Path("in-range.wav"));
        ASSERT_TRUE(a.opened && b.opened) << c.asked;
        EXPECT_TRUE(a.samples == b.samples) << c.asked << " renders differently from " << c.same;
    }
}

TEST_F(OfflineHost, ListShowsEachParametersDefaultRangeAndUnit) {
    const ToolRun alone = RunTool({OFFLINE_HOST, "--list"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.err.substr(0, alone.err.find('\n')),
              "corvale-offline-host: --list needs --bundle: it lists what the plug-in reports");

    const ToolRun run = RunTool({OFFLINE_HOST, "--bundle", CORVALE_BUNDLE_PATH, "--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {
             "       0  Pre-delay    default 20.0 ms        range 0 to 200 ms\n",
             "       2  Decay        default 2.00 s         range 0.2 to 20 s\n",
             "       3  Low Decay    default 120.0 %        range 25 to 200 %\n",
             "   65536  Bypass       default off            range 0 to 1 in whole steps\n",
             "   65537  Preset       default Corvale        range 0 to 5 in whole steps\n",
         })
        EXPECT_NE(run.out.find(line), std::string::npos) << "no line\n" << line << "in\n" << run.out;
}

TEST_F(OfflineHost, HelpSaysHowLongATailALongDecayNeeds) {
    const ToolRun run = RunTool({OFFLINE_HOST, "--help"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("0 to 600 (default 2)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--tail 36 for a Decay of 20 s"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("input rates from 8000 to 384000 Hz"), std::string::npos) << run.out;
}

// The reverb runs at 8 to 384 kHz, both ends included. At any other rate the
// plug-in passes the input through untouched, and the host says so.
TEST_F(OfflineHost, WarnsOfAnInputRateTheReverbPassesThroughDry) {
    const struct {
        int sampleRate;
        bool outside;
    } cases[] = {{4000, true}, {7999, true}, {8000, false}, {384000, false}, {384001, true}, {768000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        const std::string in = Path("rate.wav"), out = Path("rate-wet.wav");
        const std::vector<float> dry = WriteNoiseWav(in, c.sampleRate, 2000);
        const ToolRun run = RunTool({OFFLINE_HOST, "--bundle", CORVALE_BUNDLE_PATH, "--in", in, "--out", out,
                                     "--layout", "1-1", "--tail", "0"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string warning = "corvale-offline-host: warning: " + in + " is at " + std::to_string(c.sampleRate) +
            " Hz; the reverb runs at 8000 to 384000 Hz and passes any other rate through dry\n";
        EXPECT_EQ(run.err, c.outside ? warning : "");
        const WavFile wet = ReadWav(out);
        ASSERT_TRUE(wet.opened);
        ASSERT_EQ(wet.samples.size(), dry.size());
        const bool unchanged =
            std::equal(dry.begin(), dry.end(), wet.samples.begin(), [](float a, double b) { return double(a) == b; });
        EXPECT_EQ(unchanged, c.outside);
    }
}

// A preset's name in any case picks it, as its index does.
TEST_F(OfflineHost, TakesAPresetNameInAnyCase) {
    const struct {
        std::string name, index;
    } cases[] = {{"hall", "4"}, {"HALL", "4"}, {"long and dark", "5"}, {"Short room", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun named = Render(Path("named.wav"), {"--preset", c.name});
        ASSERT_EQ(named.exitCode, 0) << named.err;
        EXPECT_EQ(named.err, "");
        ASSERT_EQ(Render(Path("indexed.wav"), {"--preset", c.index}).exitCode, 0);
        const WavFile a = ReadWav(Path("named.wav")), b = ReadWav(Path("indexed.wav"));
        ASSERT_TRUE(a.opened && b.opened);
        EXPECT_TRUE(a.samples == b.samples);
    }
}

// The plug-in has one or two inputs: a stereo file into one is mixed, a mono
// file into two is spread, and stderr says so; a file that fits goes as it is,
// without a word.
TEST_F(OfflineHost, SaysWhenItMixesOrSpreadsChannelsToFitTheLayout) {
    const std::string mono = Path("mono.wav");
    WriteNoiseWav(mono, 48000, 4800);
    const auto mixed = [](const std::string& in, const char* layout) {
        return "corvale-offline-host: " + in + " is stereo and --layout " + layout +
            " has one input channel: the plug-in gets (L+R)/2\n";
    };
    const std::string spread = "corvale-offline-host: " + mono +
        " is mono and --layout 2-2 has two input channels: the plug-in gets it on both\n";
    const struct {
        std::string in, layout, err;
    } cases[] = {
        {Dry(), "1-1", mixed(Dry(), "1-1")},
        {Dry(), "1-2", mixed(Dry(), "1-2")},
        {Dry(), "2-2", ""},
        {mono, "1-1", ""},
        {mono, "1-2", ""},
        {mono, "2-2", spread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " " + c.layout);
        const ToolRun run = RunTool({OFFLINE_HOST, "--bundle", CORVALE_BUNDLE_PATH, "--in", c.in, "--out",
                                     Path("fit.wav"), "--layout", c.layout, "--tail", "0"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, c.err);
    }
}

// A file that ends before the length its header gives, as an interrupted copy
// leaves it: a WAV file (libsndfile reports only the frames there) and a FLAC
// file (its decoder stops early). What it holds renders as an intact file of
// that length does, with a warning that says how much is missing.
TEST_F(OfflineHost, WarnsOfAnInputCutShortAndRendersWhatItHolds) {
    const struct {
        const char* name;
        int format;
    } cases[] = {{"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT}, {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = Path(std::string("cut.") + c.name), whole = Path(std::string("whole.") + c.name);
        WriteNoiseWav(cut, 48000, 48000, 1, c.format);
        std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 4);
        const WavFile held = ReadWav(cut);
        ASSERT_TRUE(held.opened);
        ASSERT_GT(held.samples.size(), 0u);
        ASSERT_LT(held.samples.size(), 48000u / 2);
        WriteNoiseWav(whole, 48000, held.samples.size(), 1, c.format);

        const auto render = [&](const std::string& in, const std::string& out) {
            return RunTool({OFFLINE_HOST, "--bundle", CORVALE_BUNDLE_PATH, "--in", in, "--out", out, "--layout", "1-1",
                            "--tail", "0.1"});
        };
        const ToolRun run = render(cut, Path("cut-wet.wav"));
        EXPECT_EQ(run.exitCode, 0);
        char heldSeconds[32];
        std::snprintf(heldSeconds, sizeof heldSeconds, "%.2f s", double(held.samples.size()) / 48000);
        EXPECT_EQ(run.err,
                  "corvale-offline-host: warning: " + cut +
                      " is cut short: its header gives 1.00 s of audio, the file holds " + heldSeconds +
                      "; rendering what it holds\n");
        ASSERT_EQ(render(whole, Path("whole-wet.wav")).exitCode, 0);
        const WavFile a = ReadWav(Path("cut-wet.wav")), b = ReadWav(Path("whole-wet.wav"));
        ASSERT_TRUE(a.opened && b.opened);
        EXPECT_EQ(a.samples.size(), held.samples.size() + 4800);
        EXPECT_TRUE(a.samples == b.samples);
    }
}

// Every layout and sample size, and the demo input: libsndfile reads the
// header without a remark, and the 32-bit file holds the 64-bit file's
// samples to float precision (a wrong byte order or interleave would not).
TEST_F(OfflineHost, WritesFloatWavFilesLibsndfileReadsWithoutComplaint) {
    const WavFile dry = ReadWav(Dry());
    ASSERT_TRUE(dry.opened);
    ExpectCleanHeader(dry, Dry());
    EXPECT_EQ(dry.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(dry.info.channels, 2);
    EXPECT_EQ(dry.info.samplerate, 48000);
    EXPECT_EQ(dry.info.frames, 4 * 48000);

    for (const char* layout : {"1-1", "1-2", "2-2"}) {
        const int channels = layout[2] - '0';
        WavFile wet[2];
        for (int i = 0; i < 2; ++i) {
            const std::string bits = i == 0 ? "32" : "64";
            const std::string out = Path(std::string("wet-") + layout + "-" + bits + ".wav");
            const ToolRun run = Render(out, {"--layout", layout, "--bits", bits});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            wet[i] = ReadWav(out);
            ASSERT_TRUE(wet[i].opened) << out;
            ExpectCleanHeader(wet[i], out);
            EXPECT_EQ(wet[i].info.format, SF_FORMAT_WAV | (i == 0 ? SF_FORMAT_FLOAT : SF_FORMAT_DOUBLE)) << out;
            EXPECT_EQ(wet[i].info.channels, channels) << out;
            EXPECT_EQ(wet[i].info.samplerate, 48000) << out;
            EXPECT_EQ(wet[i].info.frames, 4 * 48000 + 4800) << out;
        }
        ASSERT_EQ(wet[0].samples.size(), wet[1].samples.size()) << layout;
        double worst = 0, peak = 0;
        for (std::size_t k = 0; k < wet[0].samples.size(); ++k) {
            worst = std::max(worst, std::abs(wet[0].samples[k] - wet[1].samples[k]));
            peak = std::max(peak, std::abs(wet[1].samples[k]));
        }
        EXPECT_GT(peak, 0.05) << layout;
        EXPECT_LT(worst, 1e-5) << layout;
    }
}

TEST_F(OfflineHost, SoxReadsTheWavFilesWithoutWarning) {
    if (!OnPath("soxi"))
        GTEST_SKIP() << "soxi is not installed (scripts/install-deps.sh test installs sox)";
    const std::string wet32 = Path("sox-32.wav"), wet64 = Path("sox-64.wav");
    ASSERT_EQ(Render(wet32, {"--bits", "32", "--layout", "1-1"}).exitCode, 0);
    ASSERT_EQ(Render(wet64, {"--bits", "64"}).exitCode, 0);
    const struct {
        std::string path, encoding;
    } files[] = {{Dry(), "32-bit Floating Point PCM"},
                 {wet32, "32-bit Floating Point PCM"},
                 {wet64, "64-bit Floating Point PCM"}};
    for (const auto& file : files) {
        const ToolRun run = RunTool({"soxi", file.path});
        EXPECT_EQ(run.exitCode, 0) << file.path;
        EXPECT_EQ(run.err, "") << file.path;
        EXPECT_NE(run.out.find("Sample Encoding: " + file.encoding), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace tooltest
