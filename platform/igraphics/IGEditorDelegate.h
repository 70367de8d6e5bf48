#pragma once
// The editor side of a plug-in instance: owns the graphics context while the
// editor is open, remembers its size and scale across openings, meets sizes
// the host sets, and moves controls when parameters change elsewhere.

#include <memory>

#include "iplug/IEditorDelegate.h"

namespace iplug::igraphics {

class IGraphics;

class IGEditorDelegate : public virtual iplug::IEditorDelegate {
public:
    IGEditorDelegate();
    ~IGEditorDelegate() override;

    // [main thread] Closes an open editor, makes a new context through
    // mCreateGraphicsFunc, restores the size and scale the last editor of this
    // instance had, and opens the platform view, which lays the editor out and
    // sends every parameter's value to its controls. Null when there is no
    // editor (no factory, or it returned null).
    void* OpenWindow(void* parent) override;
    // [main thread] Ends open gestures and mouse capture, remembers width,
    // height and draw scale, then destroys the context with its controls.
    void CloseWindow() override;
    // [main thread] The host gave the view width x height pixels: chooses a draw
    // scale that reproduces the size exactly, else takes the size at scale 1
    // (within the size limits) keeping the layout. Ignored with no editor open.
    void OnParentWindowResize(int width, int height) override;
    // [main thread] Moves the controls bound to paramIdx (not one that holds the
    // mouse). value is normalized when `normalized`, else in natural units.
    void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

    // Clamps w and h to the configured editor size limits (no limit where none
    // is configured). True when both were already inside.
    bool ConstrainEditorResize(int& w, int& h) const;

    // [main thread] The host's context menu for a parameter at a point in
    // design units. False: the host offers none (the default).
    virtual bool PopupHostContextMenuForParam(int paramIdx, float x, float y);

    IGraphics* GetUI() const { return mGraphics.get(); }
    // Screen pixels per design unit of the open editor (draw scale times the
    // screen's scale); 1 with no editor open.
    float GetEditorPixelsPerUnit() const;
    // Runs mLayoutUIFunc on the context (the back end calls it once its view is open).
    void LayoutUI(IGraphics* graphics);

private:
    struct GraphicsDisposer {
        void operator()(IGraphics* graphics) const;
    };
    std::unique_ptr<IGraphics, GraphicsDisposer> mGraphics;
};

}  // namespace iplug::igraphics
