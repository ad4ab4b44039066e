#!/usr/bin/env python3
"""Qtractor sessions holding both plug-ins of the CLAP library.

  clap-session.py write FILE CLAP   a session: a mono and a stereo audio track,
                                    each with its CLAP plug-in at its defaults
  clap-session.py check FILE        exit 0 when each plug-in in FILE holds band
                                    2's gain raised (the editor's drag) and the
                                    other values at their defaults; 3 when a
                                    value is lost or wrong"""
import sys
import xml.etree.ElementTree as ET

PLUGINS = (("mono", 0, "Sorvel Lite"), ("stereo", 1, "Sorvel Lite Stereo"))
GAIN_2 = 9  # band 2's gain, in dB


def write(path, clap):
    tracks = []
    for name, index, label in PLUGINS:
        tracks.append("""  <track name="%s" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>0</mute>
    <solo>0</solo>
    <record>0</record>
    <monitor>0</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <clips/>
   <plugins>
    <plugin type="CLAP">
     <filename>%s</filename>
     <index>%d</index>
     <label>%s</label>
     <preset></preset>
     <direct-access-param>-1</direct-access-param>
     <activated>1</activated>
     <configs/>
     <params/>
    </plugin>
   </plugins>
  </track>""" % (name, clap, index, label))
    with open(path, "w") as out:
        out.write("""<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="session">
 <properties>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex">
    <monitor>0</monitor>
    <channels>2</channels>
    <auto-connect>1</auto-connect>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
%s
 </tracks>
</session>
""" % "\n".join(tracks))


def check(path):
    root = ET.parse(path).getroot()
    plugins = [p for p in root.iter("plugin") if p.get("type") == "CLAP"]
    if len(plugins) != len(PLUGINS):
        print("%s holds %d CLAP plug-ins, want %d" % (path, len(plugins), len(PLUGINS)))
        return 1
    failures = 0
    for plugin in plugins:
        label = plugin.findtext("label", "?")
        saved = {int(p.get("index")): float(p.text) for p in plugin.iter("param")}
        gain = saved.get(GAIN_2)
        if gain is None or not 1.0 < gain <= 15.0:
            print("%s: band 2's gain is %s, want the drag's raise (1 to 15 dB)" % (label, gain))
            failures += 1
        else:
            print("%s: band 2's gain %.4g dB, as the editor's drag left it" % (label, gain))
        others = {i: v for i, v in saved.items() if i != GAIN_2 and i in (4, 14, 19, 24)}
        for index, value in others.items():
            if abs(value) > 1e-6:
                print("%s: the gain of parameter %d is %g, want 0" % (label, index, value))
                failures += 1
    return 0 if failures == 0 else 3


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
        sys.exit(0)
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    sys.stderr.write(__doc__)
    sys.exit(2)
