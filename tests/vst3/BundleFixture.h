#pragma once

// Shared by the tests that drive the built bundle through the binary
// interface, loaded with dlopen as a host loads it.

#include "vst3host/HostObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vst3test {

using namespace Steinberg;
using namespace Steinberg::Vst;

inline const char* bundlePath() { return CORVALE_BUNDLE_PATH; }

// F2 AE E7 0D, 00 DE 4F 4E, 'Trnk', 'CvRb'
constexpr std::array<uint8, 16> kClassIdBytes = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                                 0x54, 0x72, 0x6E, 0x6B, 0x43, 0x76, 0x52, 0x62};

inline const char8* classId() { return reinterpret_cast<const char8*>(kClassIdBytes.data()); }

constexpr ParamID kBypassId = 65536;
constexpr ParamID kPresetId = 65537;
constexpr std::array<double, 8> kDefaults = {20, 100, 2, 120, 60, 25, 100, 25};
constexpr std::array<double, 8> kHall = {30, 150, 3.6, 115, 55, 30, 115, 25};

// The 68-byte component state: eight little-endian doubles, then an int32 flag.
inline std::vector<uint8> encodeState(const std::array<double, 8>& values, uint32 flag) {
    std::vector<uint8> bytes(68);
    std::memcpy(bytes.data(), values.data(), 64);  // x86-64 is little-endian
    std::memcpy(bytes.data() + 64, &flag, 4);
    return bytes;
}

struct DecodedState {
    std::array<double, 8> values{};
    uint32 flag = 0;
};

inline std::optional<DecodedState> decodeState(const std::vector<uint8>& bytes) {
    if (bytes.size() != 68)
        return std::nullopt;
    DecodedState state;
    std::memcpy(state.values.data(), bytes.data(), 64);
    std::memcpy(&state.flag, bytes.data() + 64, 4);
    return state;
}

inline std::vector<uint8> componentState(IComponent* component) {
    vst3host::MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.payload();
}

// One loaded module and a host application, for a whole test suite.
class BundleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = std::make_unique<vst3host::Module>(bundlePath()); }
    static void TearDownTestSuite() { module.reset(); }

    IPluginFactory* factory() const { return module->factory(); }
    std::unique_ptr<vst3host::Instance> makeInstance() {
        return std::make_unique<vst3host::Instance>(factory(), classId(), host);
    }

    static inline std::unique_ptr<vst3host::Module> module;
    vst3host::HostApplication host{u"Corvale test host"};
};

}  // namespace vst3test
