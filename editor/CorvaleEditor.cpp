/*
 * Builds the editor. MakeGraphics creates the platform's graphics context and gives it the
 * identifiers that locate the editor's resources. MakeCorvaleEditor stores two callbacks in the
 * plug-in: one creates that context at the design size and scale 1, the other lays it out through
 * CorvaleLayoutUI. The layout loads the fonts first, then attaches the panel image, the eight
 * knobs built from kControls with the style from CorvaleKnobStyle, and finally the corner resizer.
 */
#include "editor/CorvaleEditor.h"

#include "plugin/Corvale.h"
#include "editor/CorvaleControls.h"
#include "editor/CorvaleKnobControl.h"
#include "plugin/CorvaleParams.h"
#include "plugin/CorvaleProduct.h"
#include "editor/CorvaleResizerControl.h"
#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphics.h"
#include "iplug/IPluginBase.h"

namespace iplug::igraphics {
namespace {

constexpr const char* kSharedResourcesSubPath = "corvale";

const IColor kBackgroundColor(255, 29, 30, 27);
const IColor kStyleTextColor(255, 226, 224, 213);

}  // namespace

IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale) {
    IGraphics* g = MakePlatformGraphics(delegate, width, height, fps, scale);
    if (!g)
        return nullptr;
    // The identifiers are the plug-in's own (its configuration). On Linux the
    // bundle's resources are found from the module's path, so they are kept
    // as the context's record only.
    if (const auto* plugin = dynamic_cast<const iplug::IPluginBase*>(static_cast<iplug::IEditorDelegate*>(&delegate))) {
        // Reached only when the delegate is also an IPluginBase; otherwise the dynamic_cast gives
        // null and both identifiers stay unset.
        g->SetBundleID(plugin->GetConfig().bundleID);
        g->SetAppGroupID(plugin->GetConfig().appGroupID);
    }
    g->SetSharedResourcesSubPath(kSharedResourcesSubPath);
    return g;
}

void MakeCorvaleEditor(Corvale& plugin) {
    // The lambda captures plugin by reference and is stored inside plugin itself, so the reference
    // lasts exactly as long as the callback does.
    plugin.mCreateGraphicsFunc = [&plugin] {
        namespace product = corvale_product;
        return MakeGraphics(plugin, product::kEditorWidth, product::kEditorHeight, product::kEditorFps, 1.0f);
    };
    plugin.mLayoutUIFunc = [](IGraphics* graphics) { CorvaleLayoutUI(graphics); };
}

IVStyle CorvaleKnobStyle() {
    IVStyle style = DEFAULT_STYLE;
    style.hideCursor = true;
    style.showLabel = true;
    style.labelPosition = ELabelPosition::Above;
    style.showValue = true;
    style.labelText =
        IText(15.f, kStyleTextColor, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f, COLOR_WHITE, COLOR_BLACK);
    style.valueText = style.labelText.WithSize(16.f);
    style.widgetFrac = 1.f;
    style.colorSpec.SetColor(kBG, IColor(255, 39, 41, 36));
    style.colorSpec.SetColor(kFG, IColor(255, 57, 62, 48));
    style.colorSpec.SetColor(kPR, IColor(255, 168, 182, 119));
    return style;
}

void CorvaleLayoutUI(IGraphics* g) {
    // A null context lays out nothing.
    if (!g)
        return;
    g->EnableMouseOver(true);
    g->AttachPanelBackground(IPattern(kBackgroundColor));
    // Fonts before knobs: each knob measures its label when it is attached.
    g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    g->LoadFont("Corvale-Condensed", "Corvale-RobotoCondensed.ttf");

    // One frame, not horizontal, loaded at target scale 2: CorvalePanelControl keeps this scale-2
    // image at every draw scale.
    IBitmap panel = g->LoadBitmap("CorvalePanel.png", 1, false, 2);
    auto* panelControl = new CorvalePanelControl(0.f, 0.f, panel, kNoParameter, EBlend::Default);
    // The panel only draws; it never takes a press.
    panelControl->SetIgnoreMouse(true);
    g->AttachControl(panelControl, -1, "");

    IBitmap large = g->LoadBitmap("CorvaleLarge.png", 1, false, 2);
    IBitmap small = g->LoadBitmap("CorvaleSmall.png", 1, false, 2);
    const IVStyle style = CorvaleKnobStyle();
    // i is the parameter index and also indexes kControls and kCorvaleSpecs, so all three must
    // share parameter order.
    for (int i = 0; i < kNumParams; ++i) {
        const corvale_bitmap::Control& record = corvale_bitmap::kControls[std::size_t(i)];
        // The knob holds a reference to its constexpr row, which lives for the whole program; the
        // row's largeKnob chooses the filmstrip.
        g->AttachControl(new CorvaleKnobControl(record, i, kCorvaleSpecs[std::size_t(i)].paramName, style,
                                                record.largeKnob ? large : small),
                         -1, "");
    }

    const IText labelText(12.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f, COLOR_WHITE,
                          COLOR_BLACK);
    // Only the editor's right and bottom edges matter: with corner size 20 the grip starts at
    // (w-19, h-19) and the hit square at (w-39, h-39). The base colours are transparent, so only
    // the subclass's tile and strokes show.
    g->AttachControl(new CorvaleResizerControl(IRECT(0.f, 0.f, float(g->Width()), float(g->Height())), 20.f,
                                               {1.f, 1.25f, 1.5f, 1.75f, 2.f}, COLOR_TRANSPARENT, COLOR_TRANSPARENT,
                                               COLOR_TRANSPARENT, labelText),
                     -1, "");
    // The three bitmap handles go out of scope here; the controls hold copies
    // and the toolkit's cache keeps the images.
}

}  // namespace iplug::igraphics
