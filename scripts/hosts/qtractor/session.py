#!/usr/bin/env python3
"""Qtractor sessions holding both plug-ins with every band set apart.

  session.py write FILE VSTDIR   a session: one audio track per plug-in, each
                                 band with its own type, enable switches mixed
  session.py check FILE          exit 0 when every plug-in in FILE holds those
                                 values (Qtractor stores the normalised value
                                 the host sent the plug-in)"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from bands import TYPE_NAMES, same, settings, where  # noqa: E402
import sessionxml  # noqa: E402

PLUGINS = ("sorvel_lite", "sorvel_lite_stereo")


def write(path, vst_dir):
    tracks = []
    for plugin in PLUGINS:
        params = "\n".join(
            '      <param name="%s" index="%d">%.6g</param>' % (name, index, value)
            for index, name, value in settings())
        tracks.append(sessionxml.track(plugin, """   <plugins>
    <plugin type="VST2">
     <filename>%s/%s.so</filename>
     <index>0</index>
     <label>%s</label>
     <preset></preset>
     <direct-access-param>-1</direct-access-param>
     <activated>1</activated>
     <configs/>
     <params>
%s
     </params>
    </plugin>
   </plugins>""" % (vst_dir, plugin, plugin, params)))
    sessionxml.write(path, "bands", tracks)


def check(path):
    root = ET.parse(path).getroot()
    failures = 0
    found = 0
    for plugin in root.iter("plugin"):
        filename = plugin.findtext("filename", "")
        label = filename.rsplit("/", 1)[-1]
        found += 1
        saved = {int(p.get("index")): float(p.text) for p in plugin.iter("param")}
        for index, name, value in settings():
            what = "%s (%s)" % (name, where(index))
            if index not in saved:
                print("%s: %s missing" % (label, what))
                failures += 1
                continue
            got = saved[index]
            if not same(name, got, value):
                failures += 1
                if name == "Type":
                    print("%s: %s is %g (type %d), want %g (%s)" % (
                        label, what, got, round(got * 14), value, TYPE_NAMES[round(value * 14)]))
                else:
                    print("%s: %s is %g, want %g" % (label, what, got, value))
    if found != len(PLUGINS):
        print("%s holds %d plug-ins, want %d" % (path, found, len(PLUGINS)))
        return 1
    print("%s: %s" % (path, "every value kept" if failures == 0 else "%d values lost" % failures))
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    sys.stderr.write(__doc__)
    sys.exit(2)
