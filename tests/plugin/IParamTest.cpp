#include "iplug/IParam.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/wait.h>

#if defined(__SANITIZE_ADDRESS__)
#define CORVALE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALE_LEAK_CHECKED 1
#endif
#endif
#ifdef CORVALE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

using iplug::IParam;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void initPreDelay(IParam& p) {
    p.InitDouble("Pre-delay", 20.0, 0.0, 200.0, 0.1, "ms", 0, "", IParam::EShape::kLinear, IParam::kUnitMilliseconds);
}

void initDecay(IParam& p) {
    p.InitDouble("Decay", 2.0, 0.2, 20.0, 0.01, "s", 0, "", IParam::EShape::kExponential, IParam::kUnitSeconds);
}

// A C++ locale by name. glibc's newlocale keeps the list it parses from LOCPATH
// and never frees it (a few bytes per call), so the leak checker looks away
// while it runs.
std::locale namedLocale(const char* name) {
#ifdef CORVALE_LEAK_CHECKED
    struct LeakCheckPause {
        LeakCheckPause() { __lsan_disable(); }
        ~LeakCheckPause() { __lsan_enable(); }
    } pause;
#endif
    return std::locale(name);
}

// A German locale (decimal comma) in force for the C library and as the C++
// global locale while the object lives. localedef builds it into a temporary
// folder that LOCPATH points glibc at, so it needs no generated system locale
// and no root, only the locale sources of Debian's locales package.
class ScopedGermanLocale {
public:
    ScopedGermanLocale() {
        std::string folderTemplate = (std::filesystem::temp_directory_path() / "corvale-locale-XXXXXX").string();
        if (mkdtemp(folderTemplate.data()) == nullptr) {
            failure = "mkdtemp " + folderTemplate + ": " + std::strerror(errno);
            return;
        }
        folder = folderTemplate;
        const std::string log = folder + "/localedef.log";
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        if (status != 0) {
            std::ostringstream why;
            why << "`" << command << "` failed (" << (WIFEXITED(status) ? "exit code " : "status ")
                << (WIFEXITED(status) ? WEXITSTATUS(status) : status)
                << "); scripts/install-deps.sh test installs the locales package it needs:\n"
                << std::ifstream(log).rdbuf();
            failure = why.str();
            return;
        }
        if (const char* previous = std::getenv("LOCPATH"))
            savedLocPath = previous;
        setenv("LOCPATH", folder.c_str(), 1);
        savedCLocale = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            failure = "setlocale refused the de_DE.UTF-8 that localedef built in " + folder;
            return;
        }
        try {
            savedGlobal = std::locale::global(namedLocale("de_DE.UTF-8"));
        } catch (const std::runtime_error& error) {
            failure = std::string("std::locale refused the de_DE.UTF-8 that setlocale took: ") + error.what();
        }
    }
    ~ScopedGermanLocale() {
        if (savedGlobal)
            std::locale::global(*savedGlobal);
        if (savedCLocale)
            std::setlocale(LC_ALL, savedCLocale->c_str());
        if (savedLocPath)
            setenv("LOCPATH", savedLocPath->c_str(), 1);
        else
            unsetenv("LOCPATH");
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    ScopedGermanLocale(const ScopedGermanLocale&) = delete;
    ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;

    // Empty when the locale is in force.
    std::string failure;

private:
    std::string folder;
    std::optional<std::string> savedLocPath, savedCLocale;
    std::optional<std::locale> savedGlobal;
};

}  // namespace

TEST(IParam, ShapesMapBothWays) {
    IParam linear;
    initPreDelay(linear);
    EXPECT_DOUBLE_EQ(linear.FromNormalized(0.1), 20.0);
    EXPECT_DOUBLE_EQ(linear.ToNormalized(20.0), 0.1);
    EXPECT_DOUBLE_EQ(linear.GetNormalized(), 0.1);

    IParam decay;
    initDecay(decay);
    EXPECT_DOUBLE_EQ(decay.FromNormalized(0.0), 0.2);
    EXPECT_DOUBLE_EQ(decay.FromNormalized(0.5), 2.0);
    EXPECT_DOUBLE_EQ(decay.FromNormalized(1.0), 20.0);
    EXPECT_DOUBLE_EQ(decay.ToNormalized(2.0), 0.5);
    EXPECT_DOUBLE_EQ(decay.GetDefault(true), 0.5);

    // Out-of-range and non-finite arguments land inside 0..1 and the range.
    EXPECT_EQ(decay.ToNormalized(-1.0), 0.0);
    EXPECT_EQ(decay.ToNormalized(kNaN), 0.0);
    EXPECT_EQ(decay.ToNormalized(1e9), 1.0);
    EXPECT_EQ(decay.FromNormalized(kNaN), 0.2);
    EXPECT_EQ(linear.FromNormalized(2.0), 200.0);
}

TEST(IParam, SetClampsAndIgnoresNonFiniteValues) {
    IParam p;
    initPreDelay(p);
    p.Set(250.0);
    EXPECT_EQ(p.Value(), 200.0);
    p.Set(-3.0);
    EXPECT_EQ(p.Value(), 0.0);
    p.Set(42.5);
    EXPECT_EQ(p.Value(), 42.5);  // continuous: no rounding to the step
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        p.Set(bad);
        EXPECT_EQ(p.Value(), 42.5);
        p.SetNormalized(bad);
        EXPECT_EQ(p.Value(), 42.5);
    }
    p.SetNormalized(1.5);
    EXPECT_EQ(p.Value(), 200.0);

    IParam stepped;
    stepped.InitDouble("Steps", 0.0, 0.0, 10.0, 0.5, "", IParam::kFlagStepped);
    stepped.Set(3.3);
    EXPECT_EQ(stepped.Value(), 3.5);
}

TEST(IParam, DisplayUsesTheStepsDecimalsWhateverTheLocale) {
    IParam preDelay;
    initPreDelay(preDelay);
    IParam decay;
    initDecay(decay);
    auto check = [&] {
        EXPECT_EQ(preDelay.GetDisplay(true), "20.0 ms");
        EXPECT_EQ(preDelay.GetDisplayForValue(0.25), "0.2");  // ties to even, as printf
        EXPECT_EQ(preDelay.GetDisplayForValue(-0.0), "0.0");
        EXPECT_EQ(preDelay.GetDisplayForValue(-0.04), "0.0");
        EXPECT_EQ(preDelay.GetDisplayForValue(-0.06), "-0.1");
        EXPECT_EQ(decay.GetDisplay(true), "2.00 s");
        EXPECT_EQ(decay.GetDisplay(false), "2.00");
        EXPECT_EQ(IParam::StringToValue("12,5"), 12.0);  // a comma ends the number
        EXPECT_EQ(IParam::StringToValue(" +7.25 ms"), 7.25);
    };
    check();
    const ScopedGermanLocale german;
    ASSERT_TRUE(german.failure.empty()) << german.failure;
    // The locale really is in force: printf and iostreams would write commas.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    std::ostringstream stream;
    stream << 2.5;
    ASSERT_EQ(stream.str(), "2,5");
    check();
}

TEST(IParam, TextWithoutANumberGivesNoValue) {
    for (const char* text : {"", "  ", "ms", "abc", "nan", "inf", "-", "+"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(IParam::StringToValue(text).has_value());
    }
    EXPECT_EQ(IParam::StringToValue("-5"), -5.0);
    EXPECT_EQ(IParam::StringToValue("1e2"), 100.0);
}
