// Corvale Reverb in a JUCE 7 host: the bundle loaded through JUCE's own VST3
// hosting (AudioPluginFormatManager with VST3PluginFormat), headless. After
// each program change and after a restored state the host must hold the new
// values: JUCE keeps its own copy of every parameter and re-reads them only
// when the plug-in tells it (restartComponent with kParamValuesChanged). After
// a program change JUCE makes no further call into the plug-in, so the test
// makes none either before it looks at JUCE's copy.
// With --editor the same runs with the plug-in's editor open in a JUCE
// window, with --generic-editor with JUCE's own generic editor for the
// plug-in open instead, each in a private X server.
// Exit 0: pass; 1: fail; 77: skipped.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "plugin/CorvaleParams.h"
#include "XvfbSession.h"

bool MakeWindowManagerAtoms();  // BareXServer.cpp

namespace {

int gFailures = 0;

void Fail(const juce::String& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.toRawUTF8());
    ++gFailures;
}

juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& plugin, const char* name) {
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}

// What the host holds for every parameter against the expected plain values.
// JUCE's own copy is read first, without a call into the plug-in (JUCE's
// getValue reads its cache); only then does the plug-in turn each held value
// into its text.
void ExpectHostHolds(juce::AudioPluginInstance& plugin, const std::array<double, kNumParams>& expected,
                     const juce::String& when) {
    std::array<juce::AudioProcessorParameter*, kNumParams> parameters{};
    std::array<float, kNumParams> held{};
    for (std::size_t i = 0; i < kNumParams; ++i)
        if ((parameters[i] = FindParameter(plugin, kCorvaleSpecs[i].paramName)) != nullptr)
            held[i] = parameters[i]->getValue();
    for (std::size_t i = 0; i < kNumParams; ++i) {
        const CorvaleParamSpec& spec = kCorvaleSpecs[i];
        if (parameters[i] == nullptr) {
            Fail(when + ": the host has no parameter " + spec.paramName);
            continue;
        }
        const juce::String text = parameters[i]->getText(held[i], 64);
        // The text is rounded to the parameter's step.
        if (!(std::abs(text.getDoubleValue() - expected[i]) <= spec.stepSize * 0.51))
            Fail(when + ": the host holds " + spec.paramName + " = " + text + " (value " + juce::String(held[i]) +
                 "), expected " + juce::String(expected[i]));
    }
}

// JUCE's saved state for the plug-in with the component state replaced by one
// holding these values (and the bypass off).
juce::MemoryBlock StateWithValues(juce::AudioPluginInstance& plugin, const std::array<double, kNumParams>& values) {
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    std::unique_ptr<juce::XmlElement> state =
        juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    juce::XmlElement* component = state != nullptr ? state->getChildByName("IComponent") : nullptr;
    if (component == nullptr) {
        Fail("JUCE's saved state has no component state");
        return saved;
    }
    juce::MemoryBlock bytes(values.data(), sizeof(values));  // x86-64 is little-endian
    const std::uint32_t bypass = 0;
    bytes.append(&bypass, sizeof(bypass));
    component->deleteAllTextElements();
    component->addTextElement(bytes.toBase64Encoding());
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*state, edited);
    return edited;
}

}  // namespace

int main(int argc, char** argv) {
    // --editor: with the plug-in's editor open in a JUCE window; --generic-editor:
    // with JUCE's generic editor for it instead (either needs an X display).
    const juce::String mode = argc > 1 ? juce::String(argv[1]) : juce::String();
    const bool pluginEditor = mode == "--editor";
    const bool genericEditor = mode == "--generic-editor";
    const bool withEditor = pluginEditor || genericEditor;
    std::unique_ptr<x11test::XvfbSession> xvfb;
    if (withEditor) {
        if (!x11test::XvfbInstalled()) {
            std::printf("SKIP: Xvfb is not installed\n");
            return 77;
        }
        xvfb = std::make_unique<x11test::XvfbSession>();
        if (!xvfb->Ok() || !MakeWindowManagerAtoms()) {
            std::fprintf(stderr, "FAIL: no private X server\n");
            return 1;
        }
    }
    juce::ScopedJuceInitialiser_GUI messageThread;  // this thread is JUCE's message thread
    juce::AudioPluginFormatManager formats;
    formats.addFormat(new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat(0)->findAllTypesForFile(found, CORVALE_BUNDLE_PATH);
    if (found.isEmpty()) {
        std::fprintf(stderr, "FAIL: JUCE finds no plug-in in %s\n", CORVALE_BUNDLE_PATH);
        return 1;
    }
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin = formats.createPluginInstance(*found[0], kRate, kBlock, error);
    if (plugin == nullptr) {
        std::fprintf(stderr, "FAIL: JUCE cannot create the plug-in: %s\n", error.toRawUTF8());
        return 1;
    }
    std::printf("%s hosts %s by %s\n", juce::SystemStats::getJUCEVersion().toRawUTF8(), plugin->getName().toRawUTF8(),
                found[0]->manufacturerName.toRawUTF8());
    plugin->prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (withEditor) {
        if (pluginEditor)
            editor.reset(plugin->createEditorIfNeeded());
        else
            editor = std::make_unique<juce::GenericAudioProcessorEditor>(*plugin);
        if (editor == nullptr) {
            std::fprintf(stderr, "FAIL: JUCE opens no editor for the plug-in\n");
            return 1;
        }
        editor->addToDesktop(0);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(500);
    }

    if (plugin->getNumPrograms() != kNumPresets)
        Fail("the host sees " + juce::String(plugin->getNumPrograms()) + " programs");
    ExpectHostHolds(*plugin, kCorvalePresets[0].values, "at the start");
    // Every preset, each reached from a different one.
    for (int program : {4, 1, 5, 2, 3, 0, 4}) {
        const CorvalePreset& preset = kCorvalePresets[std::size_t(program)];
        if (plugin->getProgramName(program) != preset.name)
            Fail("program " + juce::String(program) + " is called " + plugin->getProgramName(program));
        plugin->setCurrentProgram(program);
        // The host goes on processing and running its message loop.
        for (int block = 0; block < 8; ++block) {
            buffer.clear();
            plugin->processBlock(buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        ExpectHostHolds(*plugin, preset.values, juce::String("after program ") + preset.name);
    }

    // A restored state whose values are no preset's.
    constexpr std::array<double, kNumParams> kRestored = {62.5, 135.5, 5.25, 85.5, 42.5, 70.5, 35.5, 64.5};
    const juce::MemoryBlock state = StateWithValues(*plugin, kRestored);
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    ExpectHostHolds(*plugin, kRestored, "after a restored state");

    editor.reset();
    plugin->releaseResources();
    plugin.reset();
    if (xvfb && x11test::XvfbSession::ErrorCount() > 0)
        Fail(juce::String(x11test::XvfbSession::ErrorCount()) + " X protocol errors");
    if (gFailures > 0)
        return 1;
    std::printf("PASS\n");
    return 0;
}
