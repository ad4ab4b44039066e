#!/usr/bin/env python3
"""Audacity keys a VST effect's settings by parameter name: what it stored for
an effect, checked against the plug-in's own values, and two renders compared.

  settings.py stored CFG INFO          exit 0 when the effect's current
                                       settings in Audacity's
                                       pluginsettings.cfg hold every
                                       parameter's value (INFO: kiv-host info's
                                       output for the plug-in, fresh from load);
                                       3 when values are lost, 1 when there
                                       are no settings
  settings.py apart CFG INFO           exit 0 when the effect's current
                                       settings hold what audacity/dialog.sh
                                       sets: each band its own type and
                                       switch, every dial moved from its
                                       start and no two bands alike; 3 when
                                       not
  settings.py sets CFG INFO            the current settings as kiv-host
                                       --set options, one a line
  settings.py project AUP3 CFG INFO    exit 0 when the realtime effect in the
                                       saved project holds every parameter's
                                       value as the effect's current settings
                                       do; 3 when not
  settings.py compare A.wav B.wav TOL  exit 0 when the two 24-bit renders
                                       agree within TOL (best lag of +-2)"""
import base64
import re
import shlex
import sqlite3
import struct
import sys
import wave


def plugin_info(path):
    """Effect name and (index, name, normalised value) from kiv-host info."""
    text = open(path).read()
    effect = re.search(r"^effect:\s+(.*)$", text, re.M).group(1).strip()
    lines = text.splitlines()
    header = next(i for i, line in enumerate(lines) if re.match(r"\s+#\s+name\s+category", line))
    start = lines[header].index("name")
    end = lines[header].index("category")
    rows = []
    for line in lines[header + 1:]:
        m = re.match(r"\s*(\d+)\s", line)
        if not m:
            break
        rows.append((int(m.group(1)), line[start:end].strip(), float(line.split()[-1])))
    return effect, rows


def key_for(name):
    """Audacity's settings key for a parameter name: it trims the name and
    turns the characters its key syntax uses into underscores."""
    name = name.strip()
    for c in " /\\:=":
        name = name.replace(c, "_")
    return name


def current(cfg, effect):
    """The effect's CurrentSettings in pluginsettings.cfg, key -> value."""
    ident = base64.b64encode(("Effect_VST_Kiv Project_" + effect).encode()).decode()
    wanted = "[pluginsettings/base64\\:%s/private/CurrentSettings]" % ident.replace("=", "\\=")
    section = None
    parameters = None
    for line in open(cfg):
        line = line.rstrip("\n")
        if line.startswith("["):
            section = line
        elif section == wanted and line.startswith("Parameters="):
            parameters = line[len("Parameters="):]
    if parameters is None:
        return None
    return dict(item.split("=", 1) for item in shlex.split(parameters))


def stored(cfg, info):
    effect, rows = plugin_info(info)
    pairs = current(cfg, effect)
    if pairs is None:
        print("Audacity stored no current settings for %s" % effect)
        return 1
    failures = 0
    for index, name, value in rows:
        key = key_for(name)
        if key not in pairs:
            print("%s: parameter %d (%s) has no value of its own" % (effect, index, name))
            failures += 1
        elif abs(float(pairs[key]) - value) > 1e-5:
            print("%s: parameter %d (%s) stored as %s, the plug-in holds %g" % (
                effect, index, name, pairs[key], value))
            failures += 1
    print("Audacity stored %d values for the %d parameters of %s%s" % (
        len(pairs), len(rows), effect, "" if failures == 0 else ": %d lost" % failures))
    return 0 if failures == 0 else 3


# What audacity/dialog.sh gives each band: its type and switch.
DIALOG_TYPES = (5, 1, 12, 9, 13)
DIALOG_SWITCHES = (1, 0, 1, 0, 1)


def stored_values(cfg, info):
    """(effect, rows, index -> stored value), or None when nothing is stored
    or a parameter has no value of its own."""
    effect, rows = plugin_info(info)
    pairs = current(cfg, effect)
    if pairs is None:
        print("Audacity stored no current settings for %s" % effect)
        return None
    missing = [name for _, name, _ in rows if key_for(name) not in pairs]
    if missing:
        print("%s: no stored value for %s" % (effect, ", ".join(missing)))
        return None
    return effect, rows, {index: float(pairs[key_for(name)]) for index, name, _ in rows}


def apart(cfg, info):
    got = stored_values(cfg, info)
    if got is None:
        return 3
    effect, rows, values = got
    start = {index: value for index, _, value in rows}
    failures = []
    for band in range(5):
        base = 1 + 5 * band
        if (values[base] >= 0.5) != bool(DIALOG_SWITCHES[band]):
            failures.append("band %d switched %s" % (band + 1, "on" if values[base] >= 0.5 else "off"))
        if round(values[base + 4] * 14) != DIALOG_TYPES[band]:
            failures.append("band %d of type %d, not %d" % (band + 1, round(values[base + 4] * 14),
                                                            DIALOG_TYPES[band]))
        for offset, kind in ((1, "frequency"), (2, "bandwidth"), (3, "gain")):
            index = base + offset
            if abs(values[index] - start[index]) < 1e-4:
                failures.append("band %d's %s kept its start value" % (band + 1, kind))
            for other in range(band):
                if abs(values[index] - values[1 + 5 * other + offset]) < 1e-4:
                    failures.append("bands %d and %d share a %s" % (other + 1, band + 1, kind))
    for index in (0, 26):
        if abs(values[index] - start[index]) < 1e-4:
            failures.append("parameter %d kept its start value" % index)
    for failure in failures:
        print("%s: %s" % (effect, failure))
    print("%s: Audacity stored every band's own settings%s" % (
        effect, "" if not failures else " NOT (%d faults)" % len(failures)))
    return 3 if failures else 0


def sets(cfg, info):
    got = stored_values(cfg, info)
    if got is None:
        return 1
    for index, value in sorted(got[2].items()):
        print("%d=%.9g" % (index, value))
    return 0


def project_strings(path):
    """The text attributes of an .aup3 project's document, in order. Audacity
    keeps the document in SQLite as tokens; a text attribute is 0x03, the
    name's id (2 bytes), the length (4) and the text in UTF-32."""
    with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
        doc = db.execute("SELECT doc FROM project").fetchone()[0]
    texts = []
    i = 0
    while True:
        i = doc.find(b"\x03", i)
        if i < 0 or i + 7 > len(doc):
            return texts
        (length,) = struct.unpack_from("<I", doc, i + 3)
        end = i + 7 + length
        if length % 4 == 0 and length <= 4096 and end <= len(doc):
            try:
                texts.append(doc[i + 7:end].decode("utf-32-le"))
                i = end
                continue
            except UnicodeDecodeError:
                pass
        i += 1


def project(aup3, cfg, info):
    got = stored_values(cfg, info)
    if got is None:
        return 1
    effect, rows, values = got
    texts = project_strings(aup3)
    saved = {texts[k]: texts[k + 1] for k in range(len(texts) - 1)
             if texts[k] in {key_for(name) for _, name, _ in rows}}
    failures = 0
    for index, name, _ in rows:
        value = saved.get(key_for(name))
        if value is None or abs(float(value) - values[index]) > 1e-6:
            print("%s: parameter %d (%s) saved as %s, set to %.9g" % (effect, index, name, value, values[index]))
            failures += 1
    print("the project holds %d of the %d values of %s" % (len(rows) - failures, len(rows), effect))
    return 3 if failures else 0


def samples(path):
    with wave.open(path) as w:
        if w.getsampwidth() != 3:
            raise SystemExit("%s: want 24-bit PCM" % path)
        data = w.readframes(w.getnframes())
        channels = w.getnchannels()
    values = [int.from_bytes(data[i:i + 3], "little", signed=True) / 8388608.0
              for i in range(0, len(data), 3)]
    return [values[c::channels] for c in range(channels)]


def compare(a_path, b_path, tolerance):
    a, b = samples(a_path), samples(b_path)
    if len(a) != len(b):
        print("channels differ: %d and %d" % (len(a), len(b)))
        return 1
    worst = 0.0
    for channel, (x, y) in enumerate(zip(a, b)):
        n = min(len(x), len(y)) - 4
        best = None
        for lag in range(-2, 3):
            err = max(abs(x[i] - y[i + lag]) for i in range(2, n))
            if best is None or err < best[0]:
                best = (err, lag)
        print("channel %d: largest difference %.3g at a lag of %d samples" % (channel, best[0], best[1]))
        worst = max(worst, best[0])
    ok = worst <= tolerance
    print("renders %s (tolerance %g)" % ("agree" if ok else "DIFFER", tolerance))
    return 0 if ok else 1


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["stored"] and len(args) == 3:
        sys.exit(stored(*args[1:]))
    if args[:1] == ["apart"] and len(args) == 3:
        sys.exit(apart(*args[1:]))
    if args[:1] == ["sets"] and len(args) == 3:
        sys.exit(sets(*args[1:]))
    if args[:1] == ["project"] and len(args) == 4:
        sys.exit(project(*args[1:]))
    if args[:1] == ["compare"] and len(args) == 4:
        sys.exit(compare(args[1], args[2], float(args[3])))
    sys.stderr.write(__doc__)
    sys.exit(2)
