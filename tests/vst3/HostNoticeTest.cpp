// After a program change or a restored state the host must re-read every
// value: the plug-in tells it with restartComponent(kParamValuesChanged), on
// the host's UI thread (the one that gave it the component handler). Hosts in
// general are told inside the very call that replaced the values, since some
// (JUCE) make no further call; Ardour deadlocks on that and is told later, as
// is any host whose call came from another thread. Never nested inside the
// host's own restartComponent, and only when a value the host holds changed.
// Driven through the binary interface.

#include "BundleFixture.h"

#include <array>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace vst3test {
namespace {

constexpr double kHallProgram = 0.8;         // index 4 of 6
constexpr double kLongAndDarkProgram = 1.0;  // index 5 of 6
constexpr std::array<double, 8> kLongAndDark = {45, 180, 8, 130, 30, 20, 120, 30};
// Decay's normalized value at 3.6 s, as the plug-in reports it for "Hall".
double hallDecay(IEditController* controller) { return controller->plainParamToNormalized(2, kHall[2]); }

class HostNotice : public BundleTest {
protected:
    void TearDown() override { plug.reset(); }
    void make(const char16_t* hostName) {
        plug.reset();  // before the host application it was given
        hostApp = std::make_unique<vst3host::HostApplication>(hostName);
        plug = std::make_unique<vst3host::Instance>(factory(), classId(), *hostApp);
        plug->start(48000, 256, kSample32, 2, 2);
        // Like hosts do: re-read every value when told.
        plug->handler.onRestart = [this](int32) {
            reread.clear();
            for (ParamID id = 0; id < 8; ++id)
                reread.push_back(plug->controller->getParamNormalized(id));
            rereadBypass = plug->controller->getParamNormalized(kBypassId);
        };
    }
    int restarts() const { return plug->handler.restarts.load(); }
    void expectToldOnceWithHallValues() {
        EXPECT_EQ(restarts(), 1);
        EXPECT_EQ(plug->handler.lastRestartFlags, kParamValuesChanged);
        ASSERT_EQ(reread.size(), 8u);
        EXPECT_NEAR(reread[2], hallDecay(plug->controller), 1e-12);
    }

    // The two ways a host replaces every value, each replacing them with
    // Hall's; a restored state also switches the bypass on.
    struct Replacement {
        const char* name;
        std::function<tresult(vst3host::Instance&)> replace;
        double bypassAfter;
    };
    static std::vector<Replacement> replacements() {
        return {
            {"program change",
             [](vst3host::Instance& p) { return p.controller->setParamNormalized(kPresetId, kHallProgram); }, 0.0},
            {"state restore",
             [](vst3host::Instance& p) {
                 vst3host::MemoryStream state(encodeState(kHall, 1));
                 return p.component->setState(&state);
             },
             1.0},
        };
    }

    std::unique_ptr<vst3host::HostApplication> hostApp;
    std::unique_ptr<vst3host::Instance> plug;
    std::vector<double> reread;
    double rereadBypass = -1;
};

// A host in general is told before its own call returns, with every value
// (the bypass flag of a restored state too) already in place; once per call.
TEST_F(HostNotice, HostsAreToldInsideTheCallThatReplacedTheValues) {
    for (const Replacement& r : replacements()) {
        SCOPED_TRACE(r.name);
        make(u"Corvale test host");
        ASSERT_EQ(r.replace(*plug), kResultOk);
        expectToldOnceWithHallValues();
        EXPECT_EQ(rereadBypass, r.bypassAfter);
        plug->controller->getParamNormalized(2);
        vst3host::MemoryStream saved;
        plug->component->getState(&saved);
        EXPECT_EQ(restarts(), 1) << "told again by a later call";
    }
}

// Ardour, and any host whose call came from another thread, hear of it later
// on the UI thread: from the handler's run loop when it lends one, else at the
// next reading call there (getParamNormalized, getParamStringByValue,
// getState), or when the restore reaches the controller face
// (setComponentState). A preset point inside process is not a program change.
TEST_F(HostNotice, ArdourAndCallsFromOtherThreadsAreToldLaterOnTheUIThread) {
    using Read = std::function<void(vst3host::Instance&)>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"getParamNormalized", [](vst3host::Instance& p) { p.controller->getParamNormalized(0); }},
        {"getParamStringByValue",
         [](vst3host::Instance& p) {
             String128 text{};
             p.controller->getParamStringByValue(2, 0.5, text);
         }},
        {"getState",
         [](vst3host::Instance& p) {
             vst3host::MemoryStream stream;
             p.component->getState(&stream);
         }},
        {"setComponentState",
         [](vst3host::Instance& p) {
             vst3host::MemoryStream stream(encodeState(kHall, 0));
             p.controller->setComponentState(&stream);
         }},
    };
    struct Way {
        const char16_t* host;
        bool fromAnotherThread;
    };
    for (const Way& way : {Way{u"Ardour", false}, Way{u"Corvale test host", true}}) {
        for (const Replacement& r : replacements()) {
            for (const auto& [readName, read] : reads) {
                // Ardour never hears of anything inside setComponentState.
                if (way.host[0] == u'A' && std::string(readName) == "setComponentState")
                    continue;
                SCOPED_TRACE(testing::Message() << (way.fromAnotherThread ? "another thread, " : "Ardour, ") << r.name
                                                << ", then " << readName);
                make(way.host);
                if (way.fromAnotherThread) {
                    std::thread other([&] { ASSERT_EQ(r.replace(*plug), kResultOk); });
                    other.join();
                } else {
                    ASSERT_EQ(r.replace(*plug), kResultOk);
                }
                EXPECT_EQ(restarts(), 0) << "told from inside the host's own call";
                // Reading calls from another thread, and a preset point inside process: never.
                std::thread audio([&] {
                    vst3host::ParameterChanges changes;
                    changes.add(kPresetId, 0, kHallProgram);
                    std::vector<float> l(256), r2(256);
                    float* io[] = {l.data(), r2.data()};
                    plug->process32(io, 2, io, 2, 256, &changes);
                    read(*plug);
                });
                audio.join();
                EXPECT_EQ(restarts(), 0);
                read(*plug);
                expectToldOnceWithHallValues();
                read(*plug);
                EXPECT_EQ(restarts(), 1) << "told once per change";
            }
        }
    }
}

// A handler that lends its run loop: the plug-in's timer there tells Ardour,
// and reading calls do not.
TEST_F(HostNotice, ArdoursRunLoopTellsItOnTheTimer) {
    make(u"Ardour");
    vst3host::RunLoop loop;
    plug->handler.runLoop = &loop;
    ASSERT_EQ(plug->controller->setComponentHandler(&plug->handler), kResultOk);
    ASSERT_EQ(loop.TimerCount(), 1u);
    ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
    plug->controller->getParamNormalized(2);
    EXPECT_EQ(restarts(), 0);
    EXPECT_TRUE(loop.RunUntil([&] { return restarts() > 0; }, 2000));
    loop.RunFor(200);
    expectToldOnceWithHallValues();
    // The timer goes with the handler, before the host's run loop does.
    ASSERT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(loop.TimerCount(), 0u);
}

// A hostile handler changes the program again from inside restartComponent and
// reads a value there: it is never told nested (a stack overflow before), and
// hears of the second change at its next call that may tell it.
TEST_F(HostNotice, AProgramChangeInsideRestartComponentIsNeverToldNested) {
    for (const char16_t* hostName : {u"Corvale test host", u"Ardour"}) {
        SCOPED_TRACE(hostName[0] == u'A' ? "Ardour" : "test host");
        make(hostName);
        int depth = 0, deepest = 0;
        plug->handler.onRestart = [&](int32) {
            deepest = std::max(deepest, ++depth);
            plug->controller->setParamNormalized(kPresetId, restarts() % 2 ? 0.0 : kHallProgram);
            plug->controller->getParamNormalized(2);
            --depth;
        };
        ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
        if (hostName[0] == u'A')
            plug->controller->getParamNormalized(2);  // Ardour hears of the first change here
        EXPECT_EQ(restarts(), 1);
        EXPECT_EQ(deepest, 1);
        plug->controller->getParamNormalized(2);
        EXPECT_EQ(restarts(), 2);
        EXPECT_EQ(deepest, 1);
    }
}

// Host edits of the plug-in's own parameters replace nothing the host does
// not know, and are applied, with a notice pending too (from a change made on
// another thread), unless the host is Ardour on its UI thread (below).
TEST_F(HostNotice, HostEditsAreAppliedAndNotTold) {
    struct Case {
        const char16_t* host;
        bool pending;
        bool fromAnotherThread;
    };
    for (const Case& c : {Case{u"Corvale test host", false, false}, Case{u"Corvale test host", true, false},
                          Case{u"Ardour", false, false}, Case{u"Ardour", true, true}}) {
        SCOPED_TRACE(testing::Message() << (c.host[0] == u'A' ? "Ardour" : "test host")
                                        << (c.pending ? ", notice pending" : "")
                                        << (c.fromAnotherThread ? ", edit from another thread" : ""));
        make(c.host);
        if (c.pending) {
            std::thread other([&] { plug->controller->setParamNormalized(kPresetId, kHallProgram); });
            other.join();
        }
        auto edit = [&] { ASSERT_EQ(plug->controller->setParamNormalized(2, 0.9), kResultOk); };
        if (c.fromAnotherThread) {
            std::thread other(edit);
            other.join();
        } else {
            edit();
        }
        EXPECT_EQ(restarts(), 0);
        EXPECT_DOUBLE_EQ(decodeState(componentState(plug->component))->values[2],
                         plug->controller->normalizedParamToPlain(2, 0.9));
    }
}

// Ardour 7.3 as its vst3_plugin.cc treats a plug-in's values: a float copy of
// each, with a mark "to be written back". Restoring a session sets every copy
// from the session and marks it, then re-reads; a read (get_parameter: every
// script read, control and save) first writes a marked copy back with
// setParamNormalized, clearing the mark; a re-read (after restartComponent)
// takes each value that differs from its copy, writing it back where marked.
// Its own edits reach the plug-in inside process only.
class Ardour73 {
public:
    explicit Ardour73(vst3host::Instance& instance) : plug(instance) {
        plug.handler.onRestart = [this](int32) { reread(); };
    }
    void restoreSession(const std::array<double, 8>& values) {
        vst3host::MemoryStream state(encodeState(values, 0));
        ASSERT_EQ(plug.component->setState(&state), kResultOk);
        state.rewindToWindow();
        ASSERT_EQ(plug.controller->setComponentState(&state), kResultOk);
        for (std::size_t p = 0; p < 8; ++p) {
            copy[p] = static_cast<float>(plug.controller->plainParamToNormalized(ids[p], values[p]));
            marked[p] = true;
        }
        copy[8] = 0.0f;
        marked[8] = true;
        reread();
    }
    void loadPreset(double program) { ASSERT_EQ(plug.controller->setParamNormalized(kPresetId, program), kResultOk); }
    // get_parameter(p): the plain value of its copy.
    double read(std::size_t p) {
        if (marked[p]) {
            marked[p] = false;
            plug.controller->setParamNormalized(ids[p], copy[p]);
        }
        return plug.controller->normalizedParamToPlain(ids[p], copy[p]);
    }
    void reread() {
        for (std::size_t p = 0; p < ids.size(); ++p) {
            const double value = plug.controller->getParamNormalized(ids[p]);
            if (value == copy[p])
                continue;
            copy[p] = static_cast<float>(value);
            if (marked[p]) {
                marked[p] = false;
                plug.controller->setParamNormalized(ids[p], copy[p]);
            }
        }
    }

private:
    vst3host::Instance& plug;
    static constexpr std::array<ParamID, 9> ids = {0, 1, 2, 3, 4, 5, 6, 7, kBypassId};
    std::array<float, 9> copy{};
    std::array<bool, 9> marked{};
};

// In Ardour 7.3, a preset chosen on an instance restored from a session, with
// no window open: the first read writes back a copy that predates the preset.
// Ardour is told first, and the stale copy is not applied: its reads, its
// copy and the state it saves all hold the whole preset.
TEST_F(HostNotice, ArdourKeepsThePresetChosenAfterARestore) {
    std::array<double, 8> session = kDefaults;
    session[5] = 0;  // Motion
    for (const auto& [program, preset] :
         {std::pair{kHallProgram, kHall}, std::pair{kLongAndDarkProgram, kLongAndDark}}) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        make(u"Ardour");
        Ardour73 ardour(*plug);
        ardour.restoreSession(session);
        ardour.loadPreset(program);
        for (std::size_t p = 0; p < 8; ++p)
            ardour.read(p);  // a save reads every value; the first may predate the preset
        const std::optional<DecodedState> saved = decodeState(componentState(plug->component));
        ASSERT_TRUE(saved);
        for (std::size_t p = 0; p < 8; ++p) {
            SCOPED_TRACE(testing::Message() << "parameter " << p);
            // Ardour's copies are floats.
            EXPECT_NEAR(saved->values[p], preset[p], 1e-6 * preset[p]);
            EXPECT_NEAR(ardour.read(p), preset[p], 1e-6 * preset[p]);
        }
    }
}

// A host that re-applies the program or the state it holds from inside
// restartComponent, changing nothing, is told once, not again on every tick
// of the run loop or at every read. Both ways of telling: inside the call
// (test host) and from the run loop (Ardour).
TEST_F(HostNotice, AReplacementThatChangesNothingIsNotTold) {
    using Reapply = std::function<void(vst3host::Instance&)>;
    const std::vector<std::pair<const char*, Reapply>> reapplies = {
        {"program", [](vst3host::Instance& p) { p.controller->setParamNormalized(kPresetId, kHallProgram); }},
        {"state",
         [](vst3host::Instance& p) {
             vst3host::MemoryStream state(componentState(p.component));
             p.component->setState(&state);
         }},
    };
    for (const char16_t* hostName : {u"Corvale test host", u"Ardour"}) {
        for (const auto& [what, reapply] : reapplies) {
            SCOPED_TRACE(testing::Message()
                         << (hostName[0] == u'A' ? "Ardour" : "test host") << " re-applies the " << what);
            make(hostName);
            vst3host::RunLoop loop;
            plug->handler.runLoop = &loop;
            ASSERT_EQ(plug->controller->setComponentHandler(&plug->handler), kResultOk);
            plug->handler.onRestart = [&, reapply = reapply](int32) {
                reapply(*plug);
                for (ParamID id = 0; id < 8; ++id)
                    plug->controller->getParamNormalized(id);
            };
            ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
            loop.RunFor(300);
            plug->controller->getParamNormalized(2);
            plug->controller->getParamNormalized(2);
            EXPECT_EQ(restarts(), 1);
            ASSERT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
        }
    }
}

// A host that changes a second instance from inside the first one's
// restartComponent: the second instance's host is told inside that call, as
// for any other call of its own.
TEST_F(HostNotice, AnotherInstanceChangedInsideRestartComponentIsTold) {
    make(u"Corvale test host");
    vst3host::Instance second(factory(), classId(), *hostApp);
    plug->handler.onRestart = [&](int32) { second.controller->setParamNormalized(kPresetId, kHallProgram); };
    ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(second.handler.restarts.load(), 1);
}

// Values replaced while no component handler is set: the handler set
// afterwards hears of it, at the host's next reading call.
TEST_F(HostNotice, AHandlerSetAfterAReplacementHearsOfIt) {
    make(u"Corvale test host");
    ASSERT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
    ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
    plug->controller->getParamNormalized(2);
    ASSERT_EQ(plug->controller->setComponentHandler(&plug->handler), kResultOk);
    EXPECT_EQ(restarts(), 0);
    plug->controller->getParamNormalized(2);
    expectToldOnceWithHallValues();
}

}  // namespace
}  // namespace vst3test
