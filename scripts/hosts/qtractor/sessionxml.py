"""The XML of a Qtractor 0.9.31 session: audio tracks on the Master bus."""


def track(name, plugins="   <plugins/>"):
    """An audio track named NAME; PLUGINS is its <plugins> element, indented."""
    return """  <track name="%s" type="audio">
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
%s
  </track>""" % (name, plugins)


def write(path, name, tracks):
    """Writes a session named NAME holding TRACKS (from track())."""
    with open(path, "w") as out:
        out.write("""<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="%s">
 <properties>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-control>
    <transport-mode>duplex</transport-mode>
    <timebase>1</timebase>
   </audio-control>
   <audio-bus name="Master" mode="duplex">
    <monitor>0</monitor>
    <channels>2</channels>
    <auto-connect>1</auto-connect>
    <input-gain>1</input-gain>
    <input-panning>0</input-panning>
    <output-gain>1</output-gain>
    <output-panning>0</output-panning>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
%s
 </tracks>
</session>
""" % (name, "\n".join(tracks)))
