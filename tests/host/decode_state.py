#!/usr/bin/env python3
"""Prints and checks the Corvale Reverb states saved in an Ardour session file.

usage: decode_state.py SESSION.ardour [REFERENCE.ardour]

Each <Processor> of Corvale Reverb holds a base64 chunk laid out like a
.vstpreset: 'VST3', int32 version, 32 hex characters of class id, int64 offset
of the chunk list, the data, then 'List', int32 count and count entries of
(4-character id, int64 offset, int64 size). Ours must hold a 68-byte "Comp"
(eight doubles and an int32 bypass flag) and an empty "Cont". With a
reference session, the component states must match it.
"""
import base64
import struct
import sys
import xml.etree.ElementTree as ET

CLASS_ID = "F2AEE70D00DE4F4E54726E6B43765262"
NAMES = ["Pre-delay", "Size", "Decay", "Low Decay", "High Decay", "Motion", "Width", "Mix"]


def states(path):
    found = {}
    for route in ET.parse(path).getroot().iter("Route"):
        for proc in route.iter("Processor"):
            if proc.get("type") != "vst3" or proc.get("name") != "Corvale Reverb":
                continue
            chunk = proc.find(".//chunk")
            assert chunk is not None and chunk.text, f"{route.get('name')}: no state chunk saved"
            raw = base64.b64decode(chunk.text)
            assert raw[:4] == b"VST3", "not a VST3 chunk"
            assert raw[8:40].decode().upper() == CLASS_ID, f"class id {raw[8:40]!r}"
            (list_at,) = struct.unpack_from("<q", raw, 40)
            assert raw[list_at:list_at + 4] == b"List", "no chunk list"
            (count,) = struct.unpack_from("<i", raw, list_at + 4)
            entries = {}
            for i in range(count):
                ident, offset, size = struct.unpack_from("<4sqq", raw, list_at + 8 + 20 * i)
                entries[ident.decode()] = raw[offset:offset + size]
            found[route.get("name")] = entries
    return found


def main():
    session = states(sys.argv[1])
    assert set(session) == {"Stereo", "Mono"}, f"instances found on {sorted(session)}"
    for track, entries in sorted(session.items()):
        assert "Comp" in entries, f"{track}: no component state (getState failed?)"
        comp = entries["Comp"]
        assert len(comp) == 68, f"{track}: Comp is {len(comp)} bytes, not 68"
        assert "Cont" in entries and len(entries["Cont"]) == 0, f"{track}: Cont must be present and empty"
        values = struct.unpack_from("<8d", comp)
        (flag,) = struct.unpack_from("<i", comp, 64)
        print(f"{track}: Comp 68 bytes, Cont 0 bytes: "
              + ", ".join(f"{n} {v:g}" for n, v in zip(NAMES, values)) + f", bypass {flag}")
    stereo = struct.unpack_from("<8d", session["Stereo"]["Comp"])
    mono = struct.unpack_from("<8d", session["Mono"]["Comp"])
    # Ardour holds automation values in single precision: 0.8f is 80.0000012 %.
    assert abs(stereo[7] - 80) < 1e-4, "the stereo instance did not follow the Mix automation"
    hall = (30, 150, 3.6, 115, 55, 30, 115, 25)
    assert all(abs(a - b) < 1e-6 for a, b in zip(mono, hall)), "the mono instance does not hold the Hall preset"
    if len(sys.argv) > 2:
        reference = states(sys.argv[2])
        for track in session:
            now = struct.unpack_from("<8di", session[track]["Comp"])
            before = struct.unpack_from("<8di", reference[track]["Comp"])
            # Ardour re-sends its own single-precision copy of each value on
            # reload, so 80.0000012 may come back as 80.
            assert all(abs(a - b) <= 1e-6 * max(abs(a), 1) for a, b in zip(now, before)), \
                f"{track}: state changed across the reload: {before} -> {now}"
        print("reloaded states match the saved ones")
    print("STATE OK")


if __name__ == "__main__":
    main()
