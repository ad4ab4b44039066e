#!/usr/bin/env python3
"""Qtractor sessions holding both plug-ins of the CLAP library.

  clap-session.py write FILE        a session: a mono and a stereo audio track,
                                    no plug-ins yet (the GUI inserts them)
  clap-session.py check FILE CLAP   exit 0 when the mono track holds the mono
                                    plug-in of CLAP and the stereo track the
                                    stereo one (factory index, label, the
                                    state's program ID), each with band 2's
                                    gain raised (the editor's drag) in its
                                    values and its state and the other gains
                                    at 0; 3 when a plug-in or value is lost or
                                    wrong"""
import base64
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import sessionxml

# Track, factory index (Qtractor keeps the index, not the id:
# com.kiv-project.sorvel-lite.mono, .stereo), label, state's program ID.
PLUGINS = (("mono", 0, "Sorvel_Lite", b"Zmb1"), ("stereo", 1, "Sorvel_Lite_Stereo", b"Zmbt"))
GAIN_2 = 9  # band 2's gain, in dB
GAINS = (4, 14, 19, 24)  # the other bands' gains


def write(path):
    sessionxml.write(path, "session", [sessionxml.track(name) for name, _, _, _ in PLUGINS])


def state_program(plugin):
    """The fxProgram image the plug-in saved (Qt's qCompress: a 4-byte size, then zlib)."""
    for config in plugin.iter("config"):
        if config.get("key") == "state":
            packed = base64.b64decode("".join((config.text or "").split()))
            return zlib.decompress(packed[4:])
    return b""


def check_plugin(track, plugin, clap):
    name = track.get("name")
    wanted = {p[0]: p for p in PLUGINS}[name]
    _, index, label, program_id = wanted
    failures = 0
    where = (os.path.realpath(plugin.findtext("filename", "")), plugin.findtext("index"), plugin.findtext("label"))
    if where != (os.path.realpath(clap), str(index), label):
        print("track %s holds %s, want %s" % (name, where, (clap, index, label)))
        return 1
    saved = {int(p.get("index")): float(p.text) for p in plugin.iter("param")}
    gain = saved.get(GAIN_2)
    if gain is None or not 1.0 < gain <= 15.0:
        print("%s: band 2's gain is %s, want the drag's raise (1 to 15 dB)" % (label, gain))
        failures += 1
    else:
        print("%s (index %d) on track %s: band 2's gain %.4g dB, as the editor's drag left it"
              % (label, index, name, gain))
    for i in GAINS:
        if abs(saved.get(i, 0.0)) > 1e-6:
            print("%s: the gain of parameter %d is %g, want 0" % (label, i, saved[i]))
            failures += 1
    # fxProgram: magic, size, magic, version, ID, version, count, 28-byte name, then the values.
    program = state_program(plugin)
    if len(program) < 56 + 4 * 27 or program[16:20] != program_id:
        print("%s: the saved state is no %s program" % (label, program_id.decode()))
        return failures + 1
    stored = struct.unpack_from(">f", program, 56 + 4 * GAIN_2)[0]
    if abs(stored - (gain or 0.0)) > 1e-3:
        print("%s: the state's band 2 gain is %g, the saved value %s" % (label, stored, gain))
        failures += 1
    return failures


def check(path, clap):
    root = ET.parse(path).getroot()
    failures = 0
    for name, _, _, _ in PLUGINS:
        track = next((t for t in root.iter("track") if t.get("name") == name), None)
        plugins = [] if track is None else [p for p in track.iter("plugin") if p.get("type") == "CLAP"]
        if len(plugins) != 1:
            print("%s: track %s holds %d CLAP plug-ins, want 1" % (path, name, len(plugins)))
            failures += 1
            continue
        failures += check_plugin(track, plugins[0], clap)
    return 0 if failures == 0 else 3


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    sys.stderr.write(__doc__)
    sys.exit(2)
