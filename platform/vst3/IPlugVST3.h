#pragma once

#include "iplug/IByteStream.h"
#include "igraphics/IGEditorDelegate.h"
#include "iplug/IPlugAPIBase.h"
#include "iplug/IPlugConfig.h"
#include "iplug/IPlugVST3ControllerBase.h"
#include "iplug/IPlugVST3ProcessorBase.h"
#include "vst3/HostNotice.h"
#include "vst3/PlugViewListener.h"
#include "vst3/SingleComponentEffect.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace iplug {

// The plug-in object a host talks to: component, audio processor and edit
// controller in one. It has two kinds of members, named apart: the neutral
// operations (upper camel case, free of binary-interface types; here and in
// IPlugVST3.cpp) and the faces, the Steinberg::Vst interface methods in the
// host's lower camel case (IPlugVST3Faces.cpp), which translate the host's
// calls into the operations and their results into result codes (true: OK,
// false: the false code). No two members' names differ only in letter case.
// Every face method catches everything: no exception crosses the binary
// interface.
class IPlugVST3 : public IPlugAPIBase,
                  public IPlugVST3ProcessorBase,
                  public IPlugVST3ControllerBase,
                  public igraphics::IGEditorDelegate,
                  public Steinberg::Vst::SingleComponentEffect,
                  private PlugViewListener {
public:
    IPlugVST3(const InstanceInfo& info, const Config& config);
    ~IPlugVST3() override;

    // --- Component lifecycle --------------------------------------------------
    // [main thread] Identifies the host from its name, builds the host
    // parameters (0..NParams()-1, "Bypass", "Preset") and announces every
    // parameter (OnParamChange with kReset). Idempotent: a second call before
    // Uninitialize changes nothing (some hosts initialise once per face).
    bool InitializeForHost(const char* hostName);
    // [main thread] Idempotent; keeps parameters, values and presets.
    bool Uninitialize();

    // --- Audio processor --------------------------------------------------------
    // Hosts may call the set-up methods while another thread is inside
    // process. Only what reallocates (ApplyProcessSetup, SetActivated) holds
    // the reconfiguration lock for its whole call; ProcessHostBlock only tries
    // it, and outputs silence for a block that finds it taken or awaited: a
    // reconfiguration waits for the block in progress at most.
    //
    // [main thread] may allocate; takes the lock. Stores the rate and the
    // block size, sizes the 32-bit scratch, then OnReset.
    bool ApplyProcessSetup(double sampleRate, int maxSamplesPerBlock, bool use64Bit);
    // [main thread, or the audio thread between blocks] takes the lock.
    // OnActivate(active).
    bool SetActivated(bool active);
    // [either thread] never waits. Switching processing off resets (OnReset)
    // at once when the lock is free; while another thread holds it, the next
    // block carries the reset out instead.
    bool SetProcessingOn(bool on);
    // [audio thread] no allocation, never waits. Returns the output channels
    // it left silent, as the host's silence flags (bit c: channel c): all it
    // zeroed when a reconfiguration held the lock or waited for it (the
    // block's parameter changes still apply), otherwise 0.
    std::uint64_t ProcessHostBlock(const ProcessData& data);

    // --- Component state ----------------------------------------------------------
    // [main thread] The component state (IPlugVST3State). RestoreState
    // validates the whole state before it applies anything, then publishes it
    // through atomics only, so that blocks run on meanwhile (one may start on
    // part of the restore); after the values it sets the bypass flag, the
    // host-facing values and the editor, then tells the host when a value it
    // holds changed (HostNotice).
    bool SaveState(IByteStream& stream);
    bool RestoreState(IByteStream& stream);

    // --- Edit controller -----------------------------------------------------------
    // The controller's own state is empty: these succeed and transfer no byte.
    // The component state reaches the controller face at the end of a host's
    // restore: a notice still pending goes out there (HostNotice).
    bool RestoreControllerState(IByteStream& /*stream*/) { return true; }
    bool SaveControllerState(IByteStream& /*stream*/) { return true; }
    bool ReceiveComponentState(IByteStream& /*stream*/);

    // The host parameters, their conversions and display texts are the
    // controller base's (GetHostParameterCount, GetHostParameterInfo,
    // NormalizedToPlain, PlainToNormalized, DisplayTextForValue); the program
    // list "Factory Presets" holds the factory presets (NPresets, GetPresetName).
    //
    // The current normalized value: the parameter's own value for ids below
    // NParams() and the bypass flag for "Bypass", so that automation applied
    // inside process shows too; the stored host value for the others.
    double CurrentNormalizedValue(std::uint32_t id) const;
    // [main thread] Applies a host edit: ids below NParams() set the parameter
    // (OnParamChange with kHost) and the editor; 65536 sets the bypass flag
    // (value > 0.5); 65537 selects preset round((NPresets() - 1) * value),
    // halves away from zero. Non-finite values and preset indices outside the
    // list are ignored (false). Unknown ids: false. A preset replaces values
    // the host holds: the host is told when one changed (HostNotice). In
    // Ardour, a value for ids below NParams() that arrives while a notice is
    // pending is Ardour's own copy written back from before the replacement:
    // Ardour is told first, and the value is not applied (true).
    bool ApplyHostEdit(std::uint32_t id, double value);

    // --- Faces (Steinberg::Vst interfaces, IPlugVST3Faces.cpp); each forwards to the above ---
    // IComponent
    Steinberg::int32 getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                  Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    // IAudioProcessor. Layouts are judged by channel count (hosts spell mono
    // as kSpeakerM or as kSpeakerL): one bus each way, 1-1, 1-2 or 2-2.
    Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          Steinberg::int32 numOuts) override;
    Steinberg::tresult getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                         Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 getLatencySamples() override;
    Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult setProcessing(Steinberg::TBool state) override;
    // [audio thread] no allocation, no lock.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 getTailSamples() override;
    // IEditController
    Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
    Steinberg::int32 getParameterCount() override;
    Steinberg::tresult getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::TChar* string,
                                             Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
    // [main thread] Applies the edit to the plug-in's own value too, so that a
    // state saved right after it holds it; never calls back into the host.
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    // Also starts the timer that tells the host of values replaced outside
    // its edits, on the handler's run loop when it offers one.
    Steinberg::tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    // "editor": a new view of the editor from the view factory, when the
    // instance has an editor and a factory is set.
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;
    // Sets how createView makes views (PlugView::Make, in vst3view/). Set
    // once by the bundle when the module loads, before any instance offers a
    // view; unset, no instance offers one.
    static void SetViewFactory(PlugViewFactory factory);
    // IUnitInfo: one root unit holding the program list "Factory Presets".
    Steinberg::int32 getUnitCount() override;
    Steinberg::tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 getProgramListCount() override;
    Steinberg::tresult getProgramListInfo(Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::Vst::String128 name) override;
    Steinberg::tresult getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::CString attributeId,
                                      Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                            Steinberg::int32 programIndex) override;
    Steinberg::tresult getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                           Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID getSelectedUnit() override;
    Steinberg::tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                    Steinberg::int32 busIndex, Steinberg::int32 channel,
                                    Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                          Steinberg::IBStream* data) override;

    // UI -> host: the edit gesture reaches the host's component handler.
    // [main thread] An edit sent outside a gesture (the wheel, the default on
    // a double-click, typed entry) is wrapped in a gesture of its own, since
    // hosts record automation only between beginEdit and endEdit. The host
    // hears of an edit before the plug-in's OnParamChange runs.
    void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
    void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
    void EndInformHostOfParamChangeFromUI(int paramIdx) override;
    // [UI thread] A right press on a control bound to paramIdx, at (x, y) in
    // design units: the host's own menu for the parameter through
    // IComponentHandler3, popped up at that point of the open view. False
    // (and nothing asked) without an open view or a host that offers menus.
    bool PopupHostContextMenuForParam(int paramIdx, float x, float y) override;

    static constexpr Steinberg::Vst::ProgramListID kFactoryPresetsListId = 1;
    // Points gathered from the host per block; beyond this only each
    // parameter's last point is kept (the value that holds after the block).
    static constexpr int kMaxParamChangePoints = 4096;

protected:
    // SingleComponentEffect hooks (faces too, IPlugVST3Faces.cpp).
    Steinberg::tresult OnInitialize(Steinberg::FUnknown* context) override;
    void OnTerminate() override;
    Steinberg::tresult ReadComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult WriteComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult setEditorState(Steinberg::IBStream* state) override;
    Steinberg::tresult getEditorState(Steinberg::IBStream* state) override;

private:
    // [audio thread] The block's automation points from the host's queues, in
    // mPointScratch (IPlugVST3Faces.cpp).
    std::span<const ParamChangePoint> GatherParamChanges(Steinberg::Vst::IParameterChanges* changes);
    // PlugViewListener
    void OnEditorView(Steinberg::IPlugView& view, bool open) override;
    void OnEditorTimer() override {
        OnIdle();
        mHostNotice.Tick();
    }
    // The values the host holds of the plug-in's own parameters and of
    // "Bypass", normalized, to see whether a replacement changed any.
    std::vector<double> HostHeldValues() const;

    // The view whose editor is open (UI thread only; the view holds a reference to us).
    Steinberg::IPlugView* mEditorView = nullptr;
    // Telling the host of values replaced outside its edits.
    HostNotice mHostNotice;

    std::mutex mReconfiguring;
    // Reconfigurations waiting for mReconfiguring: blocks leave it to them.
    std::atomic<int> mReconfigurationsWaiting{0};
    std::atomic<bool> mResetPending{false};
    std::vector<ParamChangePoint> mPointScratch;
    // Open editor gestures per parameter (main thread only).
    std::vector<int> mOpenUIGestures;
    int mInputChannels = 0;
    int mOutputChannels = 0;
    Steinberg::Vst::SpeakerArrangement mInputArrangement = 0;
    Steinberg::Vst::SpeakerArrangement mOutputArrangement = 0;
    bool mInitialized = false;
};

}  // namespace iplug
