#!/usr/bin/env bash
# Audacity 3.2.4 (under Xvfb and gdb, driven through mod-script-pipe): noise
# it generates goes through each plug-in and comes out as kiv-host renders
# it; the settings Audacity stores for each effect (keyed by parameter name)
# hold every parameter's own value. (Its scripting applies a VST effect with
# the plug-in's start values: parameters and presets given in the command are
# not passed on in 3.2.4.) Then the effect dialog, driven with xdotool, sets
# every band apart in the plug-in's editor and applies it: Audacity stores
# every band's settings and the render equals kiv-host's with them.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common/desktop.sh"

stage_begin audacity "${1:-build/release}"
stage_install audacity xvfb xauth gdb python3 xdotool x11-utils
module=/usr/lib/audacity/modules/mod-script-pipe.so
[ -f "$module" ] || stage_skip "Audacity's mod-script-pipe module is not installed"
[ -x "$STAGE_KIV_HOST" ] || stage_skip "$STAGE_KIV_HOST is not built"
stage_xvfb

config="$XDG_CONFIG_HOME/audacity"
mkdir -p "$config" "$STAGE_DIR/tmp" "$STAGE_DIR/out"
# The version keys tell Audacity this is no first run (which would reset the
# GUI settings and show its welcome dialog).
cat >"$config/audacity.cfg" <<CONF
PrefsVersion=1.1.1r1
[Version]
Major=3
Minor=2
Micro=4
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$STAGE_DIR/tmp
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)
[FileFormats/ExportFormat_SF1_Type]
WAV_10000=3
CONF
pipe() { python3 "$here/audacity/pipe.py" "$@"; }

# start LOG: Audacity under gdb, in the background; its pid in $audacity.
start() {
  rm -f "/tmp/audacity_script_pipe.to.$(id -u)" "/tmp/audacity_script_pipe.from.$(id -u)"
  "${STAGE_GDB[@]}" audacity >"$1" 2>&1 &
  audacity=$!
}

# finish LOG: waits for Audacity's exit; 1 when it crashed or hung.
finish() {
  local i
  for i in $(seq 60); do
    kill -0 "$audacity" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$audacity" 2>/dev/null; then
    echo "Audacity did not exit"
    kill $(pgrep -P "$audacity") 2>/dev/null
    kill "$audacity" 2>/dev/null
    return 1
  fi
  stage_crashed "$1" && return 1
  return 0
}

# wait_for TEST: up to a minute for TEST to hold.
wait_for() {
  local i
  for i in $(seq 120); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}

# First start: Audacity registers both plug-ins. (It leaves its script pipe
# unanswered on a first start: it is only waited for here, and stopped.)
registry="$config/pluginregistry.cfg"
settings="$config/pluginsettings.cfg"
registered() { [ "$(grep -c '^Symbol=Sorvel Lite' "$registry" 2>/dev/null)" = 2 ]; }
start "$STAGE_DIR/first.log"
wait_for registered
sleep 1
kill "$(pgrep -P "$audacity" -x audacity)" 2>/dev/null
finish "$STAGE_DIR/first.log" || stage_fail "Audacity's first start went wrong"
registered || stage_fail "Audacity did not register both plug-ins"
rm -rf "${STAGE_DIR:?}/tmp"/*
echo "Audacity registered both plug-ins"

# Second start: noise through each effect (as Audacity's scripting applies
# it: with the settings the plug-in starts with), saved before and after.
out=$STAGE_DIR/out
start "$STAGE_DIR/second.log"
pipe --wait 90 'GetInfo: Type=Commands Format=Brief' >"$STAGE_DIR/commands.txt" ||
  stage_fail "Audacity did not answer on its script pipe"
for id in SorvelLite SorvelLiteStereo; do
  grep -q "\"$id\"" "$STAGE_DIR/commands.txt" || stage_fail "Audacity does not list the effect $id"
done
pipe \
  'NewMonoTrack:' 'Select: Start=0 End=2 Mode=Set' 'Noise: Type=White Amplitude=0.25' \
  "Export2: Filename=$out/sorvel_lite.in.wav NumChannels=1" \
  'SelectAll:' 'SorvelLite:' "Export2: Filename=$out/sorvel_lite.out.wav NumChannels=1" \
  'SelectAll:' 'RemoveTracks:' \
  'NewStereoTrack:' 'Select: Start=0 End=2 Mode=Set' 'Noise: Type=Pink Amplitude=0.25' \
  "Export2: Filename=$out/sorvel_lite_stereo.in.wav NumChannels=2" \
  'SelectAll:' 'SorvelLiteStereo:' "Export2: Filename=$out/sorvel_lite_stereo.out.wav NumChannels=2" \
  "SaveProject2: Filename=$out/noise.aup3" 'Exit:' >"$STAGE_DIR/commands.log"
rc=$?
grep -v '^  $' "$STAGE_DIR/commands.log"
finish "$STAGE_DIR/second.log" || stage_fail "Audacity's run went wrong"
[ $rc = 0 ] || stage_fail "a scripted command failed"
# What the scripted runs left stored (the dialog's Apply below changes it).
cp "$settings" "$STAGE_DIR/scripted.cfg"

# Third start: each effect through its dialog on fresh noise. (The script pipe
# is not served while the dialog is open, so it is driven around it.)
start "$STAGE_DIR/third.log"
dialog_ok=1
for plugin in sorvel_lite sorvel_lite_stereo; do
  case $plugin in
    sorvel_lite) track=NewMonoTrack noise=White channels=1 effect="Sorvel Lite" index=0 ;;
    *) track=NewStereoTrack noise=Pink channels=2 effect="Sorvel Lite Stereo" index=1 ;;
  esac
  # The last track stays: Audacity will not save an empty project.
  pipe --wait 90 'SelectAll:' 'RemoveTracks:' "$track:" 'Select: Start=0 End=2 Mode=Set' "Noise: Type=$noise Amplitude=0.25" \
    "Export2: Filename=$out/$plugin.dialog.in.wav NumChannels=$channels" 'SelectAll:' \
    >>"$STAGE_DIR/dialog.log" || { dialog_ok=0; break; }
  bash "$here/audacity/dialog.sh" apply "$effect" $index || { dialog_ok=0; break; }
  pipe "Export2: Filename=$out/$plugin.dialog.out.wav NumChannels=$channels" \
    >>"$STAGE_DIR/dialog.log" || { dialog_ok=0; break; }
done
if [ $dialog_ok = 1 ]; then
  pipe "SaveProject2: Filename=$out/dialog.aup3" 'Exit:' >>"$STAGE_DIR/dialog.log" || dialog_ok=0
fi
grep -v '^  $' "$STAGE_DIR/dialog.log"
[ $dialog_ok = 1 ] || kill "$(pgrep -P "$audacity" -x audacity)" 2>/dev/null
finish "$STAGE_DIR/third.log" || stage_fail "Audacity's run with the effect dialog went wrong"
[ $dialog_ok = 1 ] || stage_fail "driving the effect dialog failed"

# Per build, two more starts. First: the build as the realtime effect of a
# track of noise, set in its editor with the dialog's gestures (so with the
# values the dialog's Apply stored); the mix is exported and the project
# saved. Second: that project reopened, its mix exported again and saved
# under a new name.
for plugin in sorvel_lite sorvel_lite_stereo; do
  case $plugin in
    sorvel_lite) track=NewMonoTrack noise=White channels=1 effect="Sorvel Lite" index=0 ;;
    *) track=NewStereoTrack noise=Pink channels=2 effect="Sorvel Lite Stereo" index=1 ;;
  esac
  start "$STAGE_DIR/$plugin.realtime.log"
  realtime_ok=0
  pipe --wait 90 "$track:" 'Select: Start=0 End=2 Mode=Set' "Noise: Type=$noise Amplitude=0.25" \
    "Export2: Filename=$out/$plugin.realtime.in.wav NumChannels=$channels" 'Select: Start=0 End=0 Mode=Set' \
    >"$STAGE_DIR/realtime.log" &&
    bash "$here/audacity/dialog.sh" realtime "$effect" $index &&
    pipe 'SelectAll:' "Export2: Filename=$out/$plugin.realtime.out.wav NumChannels=$channels" \
      "SaveProject2: Filename=$out/$plugin.realtime.aup3" 'Exit:' >>"$STAGE_DIR/realtime.log" && realtime_ok=1
  grep -v '^  $' "$STAGE_DIR/realtime.log"
  [ $realtime_ok = 1 ] || kill "$(pgrep -P "$audacity" -x audacity)" 2>/dev/null
  finish "$STAGE_DIR/$plugin.realtime.log" || stage_fail "Audacity's run with the realtime effect went wrong"
  [ $realtime_ok = 1 ] || stage_fail "adding and setting the realtime effect failed"
  start "$STAGE_DIR/$plugin.reopened.log"
  pipe --wait 90 "OpenProject2: Filename=$out/$plugin.realtime.aup3" 'SelectAll:' \
    "Export2: Filename=$out/$plugin.reopened.out.wav NumChannels=$channels" \
    "SaveProject2: Filename=$out/$plugin.reopened.aup3" 'Exit:' >"$STAGE_DIR/reopened.log"
  rc=$?
  grep -v '^  $' "$STAGE_DIR/reopened.log"
  finish "$STAGE_DIR/$plugin.reopened.log" || stage_fail "Audacity's run with the reopened project went wrong"
  [ $rc = 0 ] || stage_fail "reopening the project failed"
done

apply() {
  local plugin=$1
  "$STAGE_KIV_HOST" process "$STAGE_VST/$plugin.so" "$out/$plugin.in.wav" "$out/$plugin.kiv.wav" --format 24 ||
    return 1
  python3 "$here/audacity/settings.py" compare "$out/$plugin.out.wav" "$out/$plugin.kiv.wav" 1e-4
}

# 3 when Audacity's stored settings lost values.
bands() {
  local plugin=$1
  "$STAGE_KIV_HOST" info "$STAGE_VST/$plugin.so" >"$STAGE_DIR/$plugin.info" || return 1
  python3 "$here/audacity/settings.py" stored "$STAGE_DIR/scripted.cfg" "$STAGE_DIR/$plugin.info"
}

# The dialog's Apply: every band's own settings stored (3 when not), and the
# render equals kiv-host's with the stored values.
dialog() {
  local plugin=$1 sets=() value
  python3 "$here/audacity/settings.py" apart "$settings" "$STAGE_DIR/$plugin.info" || return $?
  for value in $(python3 "$here/audacity/settings.py" sets "$settings" "$STAGE_DIR/$plugin.info"); do
    sets+=(--set "$value")
  done
  "$STAGE_KIV_HOST" process "$STAGE_VST/$plugin.so" "$out/$plugin.dialog.in.wav" "$out/$plugin.dialog.kiv.wav" \
    --format 24 --quiet "${sets[@]}" || return 1
  python3 "$here/audacity/settings.py" compare "$out/$plugin.dialog.out.wav" "$out/$plugin.dialog.kiv.wav" 1e-4 || return 3
}

# realtime PLUGIN STEM: STEM.out.wav (Audacity's mix with the realtime
# effect) equals kiv-host's render of the same noise with the values the
# dialog's Apply stored, and the project STEM.aup3 holds those values.
realtime() {
  local plugin=$1 stem=$out/$1.$2 kiv=$out/$1.realtime.kiv.wav sets=() value
  for value in $(python3 "$here/audacity/settings.py" sets "$settings" "$STAGE_DIR/$plugin.info"); do
    sets+=(--set "$value")
  done
  [ -f "$kiv" ] ||
    "$STAGE_KIV_HOST" process "$STAGE_VST/$plugin.so" "$out/$plugin.realtime.in.wav" "$kiv" \
      --format 24 --quiet "${sets[@]}" || return 1
  python3 "$here/audacity/settings.py" compare "$stem.out.wav" "$kiv" 1e-4 || return 3
  python3 "$here/audacity/settings.py" project "$stem.aup3" "$settings" "$STAGE_DIR/$plugin.info"
}

status=0
for plugin in sorvel_lite sorvel_lite_stereo; do
  stage_check audacity-apply apply $plugin || status=1
  stage_check audacity-bands bands $plugin || status=1
  stage_check audacity-dialog dialog $plugin || status=1
  stage_check audacity-realtime realtime $plugin realtime || status=1
  stage_check audacity-reopened realtime $plugin reopened || status=1
done
exit $status
