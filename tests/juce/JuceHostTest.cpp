// Corvale Reverb in a JUCE 7 host: the bundle loaded through JUCE's own VST3
// hosting (AudioPluginFormatManager with VST3PluginFormat), headless. After
// each program change the host must hold that preset's values: JUCE keeps its
// own copy of every parameter and re-reads them only when the plug-in tells
// it (restartComponent with kParamValuesChanged), which it can do only on
// JUCE's message thread and outside JUCE's own call that changed the program.
// With --editor the same runs with the plug-in's editor open in a JUCE
// window, in a private X server.
// Exit 0: pass; 1: fail; 77: skipped.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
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

// What the host holds for every parameter, as its value and as the text the
// plug-in gives for that value, against the preset's plain values.
void ExpectHostHolds(juce::AudioPluginInstance& plugin, const CorvalePreset& preset, const juce::String& when) {
    for (std::size_t i = 0; i < kNumParams; ++i) {
        const CorvaleParamSpec& spec = kCorvaleSpecs[i];
        juce::AudioProcessorParameter* parameter = FindParameter(plugin, spec.paramName);
        if (parameter == nullptr) {
            Fail(when + ": the host has no parameter " + spec.paramName);
            continue;
        }
        const float value = parameter->getValue();
        const juce::String text = parameter->getText(value, 64);
        const double shown = text.getDoubleValue();
        // The text is rounded to the parameter's step.
        if (!(std::abs(shown - preset.values[i]) <= spec.stepSize * 0.51))
            Fail(when + ": the host holds " + spec.paramName + " = " + text + " (value " + juce::String(value) +
                 "), the preset has " + juce::String(preset.values[i]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --editor: with the plug-in's editor open in a JUCE window (needs an X display).
    const bool withEditor = argc > 1 && juce::String(argv[1]) == "--editor";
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
    std::printf("JUCE %s hosts %s by %s\n", juce::SystemStats::getJUCEVersion().toRawUTF8(),
                plugin->getName().toRawUTF8(), found[0]->manufacturerName.toRawUTF8());
    plugin->prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (withEditor) {
        editor.reset(plugin->createEditorIfNeeded());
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
    ExpectHostHolds(*plugin, kCorvalePresets[0], "at the start");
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
        // JUCE lends the plug-in a run loop only through its editor window;
        // without one the plug-in tells it at JUCE's next call on the message
        // thread: here a text for a value, as a host asks to show one.
        if (!withEditor) {
            plugin->getParameters()[0]->getText(0.5f, 64);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        ExpectHostHolds(*plugin, preset, juce::String("after program ") + preset.name);
    }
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
