#!/usr/bin/env python3
"""Prints and checks the Corvale Reverb states saved in an Ardour session file.

usage: decode_state.py SESSION.ardour [REFERENCE.ardour]

Each <Processor> of Corvale Reverb holds a base64 chunk laid out like a
.vstpreset: 'VST3', int32 version, 32 hex characters of class id, int64 offset
of the chunk list, the data, then 'List', int32 count and count entries of
(4-character id, int64 offset, int64 size). Ours must hold a 68-byte "Comp"
(eight doubles and an int32 bypass flag) and an empty "Cont".

The tracks "Hall" and "Long and Dark" hold instances saved at the defaults with
Motion 0, on which the named preset is loaded once the session is reopened.
With a reference session (the first save), the session is a later save: the
states on "Stereo" and "Mono" must match the reference, and the instances on
the preset tracks must hold their whole preset.
"""
import base64
import struct
import sys
import xml.etree.ElementTree as ET

CLASS_ID = "F2AEE70D00DE4F4E54726E6B43765262"
NAMES = ["Pre-delay", "Size", "Decay", "Low Decay", "High Decay", "Motion", "Width", "Mix"]
DEFAULTS_MOTION_0 = (20, 100, 2, 120, 60, 0, 100, 25)
PRESETS = {"Hall": (30, 150, 3.6, 115, 55, 30, 115, 25), "Long and Dark": (45, 180, 8, 130, 30, 20, 120, 30)}


def close(values, expected):
    # Ardour writes its single-precision copies back: 3.6 may come back as 3.6000000213.
    return all(abs(a - b) <= 1e-6 * max(abs(b), 1) for a, b in zip(values, expected))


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
    assert set(session) == {"Stereo", "Mono", *PRESETS}, f"instances found on {sorted(session)}"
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
    assert close(mono, PRESETS["Hall"]), "the mono instance does not hold the Hall preset"
    later = len(sys.argv) > 2
    for track, preset in PRESETS.items():
        values = struct.unpack_from("<8d", session[track]["Comp"])
        expected = preset if later else DEFAULTS_MOTION_0
        assert close(values, expected), f"{track}: {values} instead of {expected}"
    if later:
        reference = states(sys.argv[2])
        for track in ("Stereo", "Mono"):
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
