#!/usr/bin/env bash
# Ardour 7 as a test host for both plug-ins of a build: scripts/hosts/ardour.sh BUILD
#  - headless (ardour7-lua): a session renders noise through the plug-in with
#    set values; the output must match "kiv-host process" on the same input;
#    the same for the build's LV2 bundle (through LV2_PATH), against the VST
#    2.x build in kiv-host;
#  - GUI (Xvfb, Openbox, xdotool, Ardour under gdb): the editor opened from the
#    mixer strip, a drag reaching Ardour, the session saved and reopened with
#    all 27 values, the plug-in removed in the middle of a drag; and the
#    automation modes (Write stopped and rolling, Touch and Latch rolling and
#    stopped: each drag reaches Ardour, nothing crashes, Touch, Latch and
#    Write leave points in the saved automation lists); the same GUI checks
#    for the LV2 build's UI (ui:X11UI, embedded by Ardour through suil).
# KIV_ARDOUR_AUTOMATION=on|expect-fail|off says what a failure among the
# automation-mode checks means: a failure of the stage (the default), an
# expected failure (logged with the crash's stack, the stage still passes), or
# not run. KIV_ARDOUR_KEEP=1 keeps the temporary folder; KIV_ARDOUR_LV2_GUI_ONLY=1
# runs the LV2 UI's GUI checks alone.
# Exit 0 passed, 77 skipped (Ardour cannot be installed or started here), else failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
build=$(cd "${1:-build/release}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build/release}"; exit 1; }
automation=${KIV_ARDOUR_AUTOMATION:-on}

skip() { echo "ardour: skipped: $1"; exit 77; }

KIV_SUDO_NONINTERACTIVE=1 "$here/../lib/install-packages.sh" ardour xvfb xauth xdotool openbox x11-utils gdb imagemagick python3 || skip "the Ardour packages cannot be installed here"
for tool in ardour ardour7-lua ardour7-new_session Xvfb openbox xdotool xwininfo gdb python3; do
  command -v "$tool" >/dev/null || skip "$tool is missing after the install"
done
scanner=/usr/lib/ardour7/ardour-vst-scanner
[ -x "$scanner" ] || skip "Ardour's VST scanner is missing"

kiv_host=$build/tools/kiv-host/kiv-host
for f in "$kiv_host" "$build/src/equalizer/sorvel_lite.so" "$build/src/equalizer/sorvel_lite_stereo.so"; do
  [ -e "$f" ] || { echo "missing $f"; exit 1; }
done

work=$(mktemp -d /tmp/kiv-ardour.XXXXXX)
cleanup() {
  stop_ardour
  stop_display
  [ -n "${KIV_ARDOUR_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
source "$here/ardour/gui.sh"

# A private home: Ardour's configuration (the dummy engine, nothing asked at
# start), its plug-in cache and an export preset for 32-bit float WAV.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$XDG_RUNTIME_DIR" "$work/vst"
chmod 700 "$XDG_RUNTIME_DIR"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="discover-plugins-on-start" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Pink Noise" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
cat >"$XDG_CONFIG_HOME/ardour7/instant.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <Main x="0" y="0" w="1600" h="1000" current-tab="editor"/>
</instant>
EOF
preset=6a1e5c0b-2d7f-4b8e-9c3a-5f0d7e2b1a94
cat >"$XDG_CONFIG_HOME/ardour7/export/kiv-float.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset" name="kiv float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF
cp "$build/src/equalizer/sorvel_lite.so" "$build/src/equalizer/sorvel_lite_stereo.so" "$work/vst/"
# Ardour takes a cache entry made in the second the library was written for stale.
touch -d '-1 minute' "$work"/vst/*.so
export LXVST_PATH=$work/vst

failures=0
expected=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
# mode_fail: a failed automation-mode check, which counts as KIV_ARDOUR_AUTOMATION says.
mode_fail() {
  if [ "$automation" = on ]; then fail "$1"; else echo "EXPECTED FAILURE $1"; expected=$((expected + 1)); fi
}
# check NAME COMMAND...: PASS or FAIL by the command's status.
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

# show_crash LOG: the stacks gdb printed when Ardour stopped on a signal.
show_crash() {
  grep -m 1 "received signal SIG" "$1"
  sed -n '/=== Ardour stopped: the crashing thread ===/,/=== all threads ===/p' "$1" | head -n 60
}

scan_output=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$work/vst/sorvel_lite.so" "$work/vst/sorvel_lite_stereo.so" 2>&1)
echo "$scan_output"
check "Ardour's scanner finds both plug-ins" test "$(echo "$scan_output" | grep -c 'Found Plugin')" -eq 2

# Values for every kind of parameter (normalised), the same in Ardour and kiv-host.
settings=(0=0.55 2=0.01 3=0.3 4=0.62 5=0.2142857 7=0.03 8=0.25 9=0.45 10=0.4285714 11=0
          12=0.1 13=0.35 14=0.58 15=0.5 17=0.33 18=0.22 19=0.4 20=0.5714286 22=0.65 23=0.15
          24=0.52 25=0.2857143 26=0.47)
set_options=()
for s in "${settings[@]}"; do set_options+=(--set "$s"); done

# new_session DIR NAME MASTER-CHANNELS
new_session() {
  rm -rf "$1"
  ardour7-new_session -s 48000 -m "$3" "$1" "$2" >/dev/null 2>&1 && [ -e "$1/$2.ardour" ]
}

# ardours_own_fault LOG: Ardour stopped with no frame of the plug-in on the
# crashing thread's stack. Ardour 7.3's headless tool does so now and then on
# its own (a double free in its export teardown, a race on port connections
# in its auto-connect thread).
ardours_own_fault() {
  ! sed -n '/=== Ardour stopped: the crashing thread ===/,/=== all threads ===/p' "$1" |
    grep -q -i -e 'sorvel' -e 'quennet' -e 'kiv'
}

# headless_session DIR NAME MASTER-CHANNELS LOG SCRIPT ARGS...: a new session
# DIR/NAME made by Ardour's Lua session tool running SCRIPT under gdb. A run
# that a fault of Ardour's own ends is made again from a new session, twice
# at most.
headless_session() {
  local dir=$1 session=$2 master=$3 log=$4 attempt
  shift 4
  for attempt in 1 2 3; do
    new_session "$dir" "$session" "$master" || { echo "ardour7-new_session failed"; return 1; }
    timeout 120 gdb -batch -nx -ex 'set pagination off' -ex 'set print thread-events off' \
      -ex 'handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 SIG34 nostop noprint pass' \
      -ex run -ex 'echo \n=== Ardour stopped: the crashing thread ===\n' -ex bt \
      -ex 'echo \n=== all threads ===\n' -ex 'thread apply all bt 30' \
      --args /bin/bash /usr/bin/ardour7-lua "$@" >"$log" 2>&1 </dev/null
    grep -v -e '^\[New Thread' -e '^\[Thread' "$log" | grep -e 'session ready' -e 'exported' -e 'rror' -e 'ssert' | head -n 20
    if grep -q "received signal SIG" "$log"; then
      if [ "$attempt" -lt 3 ] && ardours_own_fault "$log"; then
        echo "NOTE: Ardour crashed with no plug-in frame on the crashing thread's stack; trying again"
        cp "$log" "$log.$attempt"
        continue
      fi
      show_crash "$log"
      return 1
    fi
    grep -q -e 'session ready' -e 'exported' "$log"
    return
  done
}

# export_and_process LABEL FILE CHANNELS DIR ID VALUES...: a session rendering
# the plug-in ID (with VALUES; KIV_PLUGIN_TYPE picks its format) through
# Ardour's export, split into DIR/in.wav and DIR/ardour.wav, and the same input
# through the VST 2.x build FILE in kiv-host into DIR/kiv.wav.
export_and_process() {
  local label=$1 file=$2 channels=$3 dir=$4 id=$5
  shift 5
  local out=$dir.out
  rm -rf "$out"
  mkdir -p "$out"
  if ! headless_session "$dir" render $((2 * channels)) "$dir.lua.log" "$here/ardour/render.lua" "$dir" render "$id" \
      "$channels" 2 "$out" "$preset" "$@"; then
    fail "$label: Ardour renders the session"
    return 1
  fi
  local export
  export=$(ls "$out"/*.wav 2>/dev/null | head -n 1)
  [ -n "$export" ] || { fail "$label: Ardour wrote no export"; return 1; }
  python3 "$here/ardour/wav.py" split "$export" "$channels" "$dir/in.wav" "$dir/ardour.wav" ||
    { fail "$label: the export's channels"; return 1; }
  "$kiv_host" process "$work/vst/$file.so" "$dir/in.wav" "$dir/kiv.wav" --rate 48000 "${set_options[@]}" >/dev/null ||
    { fail "$label: kiv-host process"; return 1; }
}

# render PLUGIN-NAME FILE CHANNELS: Ardour's export against kiv-host process.
render() {
  local name=$1 file=$2 channels=$3 dir=$work/render-$2
  echo "== $name: headless render =="
  export_and_process "$name" "$file" "$channels" "$dir" "$name" "${settings[@]}" || return
  # The plug-in in Ardour has processed noise before the exported range starts,
  # so the first 0.1 s (its filters' memory) are left out.
  check "$name: Ardour's render equals kiv-host's within -100 dB" \
    python3 "$here/ardour/wav.py" compare "$dir/ardour.wav" "$dir/kiv.wav" --skip 0.1 --limit -100
  check "$name: the values set in Ardour change the sound" \
    python3 "$here/ardour/wav.py" compare "$dir/in.wav" "$dir/ardour.wav" --above -20
}

# The settings in the LV2 ports' units: what the VST 2.x build makes of the
# normalised values (the range's minimum plus the value times its width).
lv2_settings() {
  python3 - "${settings[@]}" <<'EOF'
import struct, sys
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]
ranges = [(-15.0, 15.0)] + [(0.0, 1.0), (20.0, 20000.0), (f32(0.1), 10.0), (-15.0, 15.0), (0.0, 14.0)] * 5 + [(-15.0, 15.0)]
for s in sys.argv[1:]:
    i, v = s.split("=")
    lo, hi = ranges[int(i)]
    print(f"{i}={f32(lo + (hi - lo) * f32(float(v))):.9g}")
EOF
}

# render_lv2 PLUGIN-NAME FILE CHANNELS URI: the LV2 build in Ardour's export
# against the VST 2.x build in kiv-host process, with the same settings.
render_lv2() {
  local name=$1 file=$2 channels=$3 uri=$4 dir=$work/render-lv2-$2
  echo "== $name (LV2): headless render =="
  local values
  mapfile -t values < <(lv2_settings)
  KIV_PLUGIN_TYPE=LV2 export_and_process "$name (LV2)" "$file" "$channels" "$dir" "$uri" "${values[@]}" || return
  check "$name (LV2): Ardour's render equals the VST 2.x build's within -100 dB" \
    python3 "$here/ardour/wav.py" compare "$dir/ardour.wav" "$dir/kiv.wav" --skip 0.1 --limit -100
}

saved_value() { python3 "$here/ardour/session.py" values "$1" | sed -n "s/^$2=//p"; }
same_number() { python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) - float(sys.argv[2])) < 1e-6 else 1)" "$1" "$2"; }
greater() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) + 1e-4 else 1)" "$1" "$2"; }

# drag_check NAME BAND INDEX CHECK [held]: a 2-second drag of a band's gain dial
# that must raise Ardour's value of INDEX; CHECK is fail or mode_fail. The value
# is read after the release (Ardour keeps it only when it took the change), or
# with "held" while the button is held (Touch returns to the list's values at
# the release; its saved points are the proof there). The pointer is busy
# dragging, so that Lua command is started before: it watches the value on
# Ardour's GUI thread for up to 3 s and answers when it rose.
drag_check() {
  local name=$1 band=$2 index=$3 report=$4 held=${5:-} before after answered
  before=$(lua "say(value($index))") || { $report "$name (no value before)"; return 1; }
  rolling_from=$before
  if [ -n "$held" ] && [ -n "${ui_on_gui_thread:-}" ]; then
    # The LV2 UI runs on Ardour's GUI thread, which the watching Lua call
    # would hold for the whole drag: the saved points are the proof.
    drag "$band" 14 0.12
    ardour_alive || { $report "$name: Ardour crashed"; show_crash "$gdb_log"; return 1; }
    pass "$name (left to the saved points: the UI shares Ardour's GUI thread)"
    return 0
  elif [ -n "$held" ]; then
    lua_send "local v = value($index)
    for _ = 1, 60 do
      if v > $before + 1e-3 then break end
      ARDOUR.LuaAPI.usleep(50000)
      v = value($index)
    end
    say(v)"
    drag "$band" 14 0.12
    after=$(lua_wait)
  else
    drag "$band" 14 0.12
    sleep 0.5
    after=$(lua "say(value($index))")
  fi
  answered=$?
  if ! ardour_alive; then
    $report "$name: Ardour crashed"
    show_crash "$gdb_log"
    return 1
  fi
  [ $answered -eq 0 ] || { $report "$name (no value)"; return 1; }
  if greater "$after" "$before"; then pass "$name ($before -> $after)"; else $report "$name ($before -> $after)"; fi
}

set_mode() { lua "control($1):set_automation_state(ARDOUR.AutoState.$2)" >/dev/null; }
roll() { lua "Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)" >/dev/null && sleep 1; }
halt() { lua "Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)" >/dev/null && sleep 1; }
save() { lua 'Session:save_state("", false, false, false, false, false)' >/dev/null; }
all_values() { lua 'for i = 0, 26 do say(i .. "=" .. value(i)) end'; }

# same_values A B: two "INDEX=VALUE" lists agree (27 entries, within 1e-6).
same_values() {
  python3 - "$1" "$2" <<'EOF'
import sys
def load(path):
    return {int(k): float(v) for k, v in (l.strip().split("=") for l in open(path) if "=" in l)}
a, b = load(sys.argv[1]), load(sys.argv[2])
bad = [i for i in range(27) if i not in a or i not in b or abs(a[i] - b[i]) > 1e-6]
print(f"{len(a)} and {len(b)} values" + (f", differing at {bad}" if bad else ", all equal"))
sys.exit(1 if bad or len(a) != 27 else 0)
EOF
}

# saved_points NAME SESSION INDEX MODE: the saved automation list of INDEX holds
# the rolling drag: a point above the value it started from ($rolling_from).
# (Ardour adds points of the old value by itself where a pass starts and stops.)
saved_points() {
  local n top state
  read -r n top state < <(python3 "$here/ardour/session.py" events "$2" "$3")
  if [ "${n:-0}" -gt 0 ] && greater "$top" "$rolling_from"; then
    pass "$1: $4 leaves the drag in the saved list ($n points, up to $top)"
  else
    mode_fail "$1: $4 leaves no drag in the saved list (${n:-no} points, up to ${top:-nothing}, from $rolling_from)"
  fi
}

# automation_modes NAME SESSION: Touch (band 2's gain) and Latch (band 3's),
# stopped and rolling, their saved lists; then Write (band 4's), stopped and
# rolling, and its list. The modes go back to Manual before each save, so that
# the reopened session shows the plug-in's own values.
automation_modes() {
  local name=$1 session=$2 i
  echo "== $name: automation modes ($automation) =="
  set_mode 9 Touch && set_mode 14 Latch || { mode_fail "$name: setting the modes"; return; }
  drag_check "$name: Touch, stopped: a drag reaches Ardour" 2 9 mode_fail || return
  drag_check "$name: Latch, stopped: a drag reaches Ardour" 3 14 mode_fail || return
  roll || { mode_fail "$name: rolling"; return; }
  drag_check "$name: Touch, rolling: a drag reaches Ardour" 2 9 mode_fail held || return
  local touch_from=$rolling_from
  drag_check "$name: Latch, rolling: a drag reaches Ardour" 3 14 mode_fail || return
  local latch_from=$rolling_from
  halt
  for i in 9 14; do set_mode $i Off; done
  save || { mode_fail "$name: saving"; return; }
  rolling_from=$touch_from saved_points "$name" "$session" 9 Touch
  rolling_from=$latch_from saved_points "$name" "$session" 14 Latch
  set_mode 19 Write || { mode_fail "$name: Write mode"; return; }
  drag_check "$name: Write, stopped: a drag reaches Ardour" 4 19 mode_fail || return
  roll
  drag_check "$name: Write, rolling: a drag reaches Ardour" 4 19 mode_fail || return
  halt
  set_mode 19 Off
  save || { mode_fail "$name: saving"; return; }
  saved_points "$name" "$session" 19 Write
}

# gui PLUGIN-NAME FILE CHANNELS [LV2-URI]: with a URI, the LV2 build and its UI
# binary (the values in the ports' units); else the VST 2.x build.
gui() {
  local name=$1 file=$2 channels=$3 uri=${4:-} dir=$work/gui-$2
  local id=$name type=LXVST values=("${settings[@]}") ui_on_gui_thread=""
  if [ -n "$uri" ]; then
    ui_on_gui_thread=1
    id=$uri type=LV2 dir=$work/gui-lv2-$file name="$name (LV2)" file=lv2-$file
    mapfile -t values < <(lv2_settings)
  fi
  local session=$dir/gui.ardour
  echo "== $name: GUI =="
  KIV_PLUGIN_TYPE=$type headless_session "$dir" gui 2 "$dir.lua.log" "$here/ardour/session.lua" "$dir" gui "$id" \
    "$channels" "${values[@]}" || { fail "$name: a session with the plug-in"; return; }
  # The GUI's dummy engine calls itself "None (Dummy)"; the same name spares a question.
  sed -i 's/<EngineHints backend="Dummy"/<EngineHints backend="None (Dummy)"/' "$session"

  if ! start_ardour "$session" "$dir/gdb-1.log"; then
    fail "$name: Ardour opens the session"
    show_crash "$dir/gdb-1.log"
    stop_ardour
    return
  fi
  pass "$name: Ardour opens the session"
  open_lua_window || { fail "$name: Ardour's Lua window"; stop_ardour; return; }
  check "$name: the plug-in in the track" lua 'assert(not fx:isnil()) say(fx:display_name())'
  if open_editor; then
    pass "$name: the editor opens from the mixer strip"
    mkdir -p "$root/build"
    screenshot "$root/build/ardour-editor-$file.png" && echo "screenshot: build/ardour-editor-$file.png"
    drag_check "$name: Manual mode: a drag reaches Ardour" 5 24 fail
    save
    local dragged
    dragged=$(lua "say(value(24))")
    check "$name: the saved session holds the dragged value" same_number "$(saved_value "$session" 24)" "$dragged"
    cp "$session" "$dir/saved-1.ardour"
    [ "$automation" != off ] && automation_modes "$name" "$session"
  else
    fail "$name: the editor opens from the mixer strip"
  fi
  if ardour_alive; then
    quit_ardour
    stop_ardour
    if crashed; then fail "$name: Ardour quits without a crash"; show_crash "$gdb_log"; fi
  fi
  stop_ardour

  echo "== $name: reopened =="
  python3 "$here/ardour/session.py" values "$session" >"$dir/saved.txt"
  if ! start_ardour "$session" "$dir/gdb-2.log"; then
    fail "$name: Ardour reopens the session"
    show_crash "$dir/gdb-2.log"
    stop_ardour
    return
  fi
  open_lua_window || { fail "$name: Ardour's Lua window"; stop_ardour; return; }
  if all_values >"$dir/reopened.txt"; then
    check "$name: the reopened session has all 27 values as saved" same_values "$dir/saved.txt" "$dir/reopened.txt"
  else
    fail "$name: reading the reopened values"
  fi
  if open_editor; then
    # Ardour's GUI thread sleeps 1.5 s and then removes the plug-in, while the
    # dial is being dragged on the editor's own thread; with the automation
    # checks on, band 1's gain is in Touch and the transport rolls, so the
    # gesture is being recorded when its plug-in goes.
    local report=fail what="the plug-in removed in the middle of a drag"
    if [ "$automation" != off ]; then
      report=mode_fail
      what="$what (Touch, rolling)"
      set_mode 4 Touch && roll || $report "$name: Touch and rolling before the removal"
    fi
    lua_send 'ARDOUR.LuaAPI.usleep(1500000) route:remove_processor(fx, nil, true)'
    drag 1 30 0.1
    lua_wait >/dev/null
    if ardour_alive && lua 'say(route:nth_plugin(0):isnil())' | grep -q true; then
      pass "$name: $what"
    else
      $report "$name: $what"
      show_crash "$dir/gdb-2.log"
    fi
    ardour_alive && halt
    check "$name: no editor window left" test -z "$(visible 'EQ: Sorvel')"
  else
    fail "$name: the editor opens again"
  fi
  if ardour_alive; then
    quit_ardour
  fi
  stop_ardour
  if grep -q "received signal SIG" "$dir/gdb-2.log"; then fail "$name: Ardour quits without a crash"; fi
}

start_display || skip "Xvfb does not start here"
plugins=("Sorvel Lite:sorvel_lite:1" "Sorvel Lite Stereo:sorvel_lite_stereo:2")
# The LV2 bundle of the build, found by Ardour through LV2_PATH alone.
[ -d "$build/lv2/sorvel-lite.lv2" ] && export LV2_PATH=$build/lv2
for entry in "${plugins[@]}"; do
  IFS=: read -r name file channels <<<"$entry"
  [ -n "${KIV_ARDOUR_LV2_GUI_ONLY:-}" ] || render "$name" "$file" "$channels"
done
if [ -d "$build/lv2/sorvel-lite.lv2" ] && [ -z "${KIV_ARDOUR_LV2_GUI_ONLY:-}" ]; then
  render_lv2 "Sorvel Lite" sorvel_lite 1 https://kiv-project.example/plugins/sorvel-lite/mono
  render_lv2 "Sorvel Lite Stereo" sorvel_lite_stereo 2 https://kiv-project.example/plugins/sorvel-lite/stereo
fi
for entry in "${plugins[@]}"; do
  IFS=: read -r name file channels <<<"$entry"
  [ -n "${KIV_ARDOUR_LV2_GUI_ONLY:-}" ] || gui "$name" "$file" "$channels"
done
# The LV2 UI binary: one UI serves both plug-ins, so the stereo one is enough.
if [ -f "$build/lv2/sorvel-lite.lv2/sorvel-lite-ui.so" ]; then
  gui "Sorvel Lite Stereo" sorvel_lite_stereo 2 https://kiv-project.example/plugins/sorvel-lite/stereo
fi

if [ "$automation" = expect-fail ]; then
  if [ $expected -eq 0 ]; then
    echo "The automation modes pass: KIV_ARDOUR_AUTOMATION=on makes their failures count."
  else
    echo "$expected automation-mode checks failed as expected (KIV_ARDOUR_AUTOMATION=expect-fail)."
  fi
fi
echo "ardour: $failures failed"
[ $failures -eq 0 ]
