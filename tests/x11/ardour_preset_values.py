#!/usr/bin/env python3
"""Checks what a saved Ardour session holds for Corvale Reverb after a preset:
the preset Ardour records as the last one loaded, and Ardour's own values of
the named parameters (its controls and its copy of the plug-in's values):
    ardour_preset_values.py SESSION.ardour PRESET NAME=VALUE..."""
import sys
import xml.etree.ElementTree as ET

path, preset, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
processor = None
for p in ET.parse(path).getroot().iter("Processor"):
    if p.get("type") == "vst3" and p.get("name", "").startswith("Corvale"):
        processor = p
if processor is None:
    sys.exit("FAIL: no Corvale Reverb processor in " + path)
vst3 = processor.find("vst3")
failures = []
if vst3 is None or vst3.get("last-preset-label") != preset:
    failures.append("Ardour's last preset is %r, not %r" % (vst3.get("last-preset-label") if vst3 is not None else None, preset))
controls = {c.get("name"): c for c in processor.findall("Controllable")}
ports = {p.get("id"): float(p.get("value")) for p in (vst3.findall("Port") if vst3 is not None else [])}
for item in expected:
    name, value = item.split("=")
    want = float(value)
    control = controls.get(name)
    if control is None:
        failures.append("no control %s" % name)
        continue
    got = float(control.get("value"))
    port = ports.get(control.get("parameter"))
    print("Ardour's %s: control %g, plug-in value %s (preset %g)" % (name, got, port, want))
    # Ardour keeps single-precision floats.
    if abs(got - want) > 1e-5 * max(1.0, abs(want)):
        failures.append("Ardour's control %s is %g, the preset has %g" % (name, got, want))
    if port is None or abs(port - want) > 1e-5 * max(1.0, abs(want)):
        failures.append("Ardour's copy of %s is %s, the preset has %g" % (name, port, want))
for f in failures:
    print("FAIL: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
