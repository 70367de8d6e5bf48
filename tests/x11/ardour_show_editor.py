#!/usr/bin/env python3
"""Marks the plug-in window of Corvale Reverb in a saved Ardour session as
visible, so that Ardour opens it with the session:
    ardour_show_editor.py SESSION.ardour"""
import sys
import xml.etree.ElementTree as ET

path = sys.argv[1]
tree = ET.parse(path)
session = tree.getroot()
route = processor = None
for r in session.iter("Route"):
    for p in r.iter("Processor"):
        if p.get("type") == "vst3" and p.get("name", "").startswith("Corvale"):
            route, processor = r, p
if route is None:
    sys.exit("no Corvale Reverb processor in " + path)
extra = session.find("Extra")
if extra is None:
    extra = ET.SubElement(session, "Extra")
ui = extra.find("UI")
if ui is None:
    ui = ET.SubElement(extra, "UI")
name = "P-%s-%s" % (route.get("id"), processor.get("id"))
ET.SubElement(ui, "Window", {"name": name, "visible": "1", "x-off": "0", "y-off": "0"})
tree.write(path, xml_declaration=True, encoding="UTF-8")
print(name)
