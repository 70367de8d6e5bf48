#pragma once

namespace iplug {
class IEditorDelegate;
}

// [construction] Sets up the delegate's first kNumParams parameters from the
// parameter table: name, default, bounds, step, unit label, shape and unit.
// The plug-in and the editor's test host build their parameters with it.
void InitCorvaleParams(iplug::IEditorDelegate& delegate);
