#!/usr/bin/env bash
# Qtractor 0.9.31: its scanner lists both plug-ins (the VST 2.x builds and
# both plug-ins of the CLAP library); a session holding both,
# every band with its own type and the enable switches mixed, is opened,
# saved, opened again and saved again by Qtractor's GUI (under Xvfb, JACK's
# dummy driver and a stand-in ALSA sequencer, run under gdb), and every value
# survives. Both CLAP plug-ins are inserted through Qtractor's plug-ins
# dialog into a session of two empty tracks, each editor shown and a dial
# dragged through XTest, saved with the editors open, then opened and saved
# again: Qtractor keeps the plug-ins and the dragged value. Saving goes
# through Qtractor's session-manager interface (nsm.py).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common/desktop.sh"

stage_begin qtractor "${1:-build/release}"
stage_install qtractor jackd2 xvfb xauth xdotool gdb libasound2-dev gcc python3
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || stage_skip "qtractor_plugin_scan is not installed"

scan() {
  printf 'VST:%s\n' "$STAGE_VST/sorvel_lite.so" "$STAGE_VST/sorvel_lite_stereo.so" |
    timeout 60 "$scanner" >"$STAGE_DIR/scan.txt" 2>"$STAGE_DIR/scan.err"
  cat "$STAGE_DIR/scan.txt"
  local name ok=0
  for name in "Sorvel Lite" "Sorvel Lite Stereo"; do
    if grep -q "^VST|$name|1:1|\|^VST|$name|2:2|" "$STAGE_DIR/scan.txt"; then
      echo "the scanner lists $name"
    else
      echo "the scanner does not list $name"
      ok=1
    fi
  done
  [ $ok = 0 ] || cat "$STAGE_DIR/scan.err"
  return $ok
}

# The CLAP library, fed as "CLAP:PATH": both plug-ins with their channels and 27 parameters.
clap_scan() {
  local clap="$STAGE_BUILD/src/clap/sorvel-lite.clap"
  [ -f "$clap" ] || { echo "$clap is not built"; return 1; }
  printf 'CLAP:%s\n' "$clap" | timeout 60 "$scanner" >"$STAGE_DIR/clap-scan.txt" 2>"$STAGE_DIR/clap-scan.err"
  cat "$STAGE_DIR/clap-scan.txt"
  local line ok=0
  for line in "CLAP|Sorvel Lite|1:1|0:0|27:0|" "CLAP|Sorvel Lite Stereo|2:2|0:0|27:0|"; do
    if grep -qF "$line" "$STAGE_DIR/clap-scan.txt"; then
      echo "the scanner lists ${line%%|1:1*}"
    else
      echo "the scanner does not list $line"
      ok=1
    fi
  done
  [ $ok = 0 ] || cat "$STAGE_DIR/clap-scan.err"
  return $ok
}

# run FOLDER [COMMAND]: Qtractor opens FOLDER/session.qtr and saves it in
# place; COMMAND (default: dirty.sh) runs just before the save.
run() {
  local folder=$1 before=${2:-$here/qtractor/dirty.sh}
  : >"$folder.log"
  touch "$folder.start"
  sleep 0.1
  LD_PRELOAD="$STAGE_SEQ" timeout 150 python3 "$here/qtractor/nsm.py" \
    --prefix "$folder" --name session --show-gui --settle 3 --before-save "$before" -- \
    "${STAGE_GDB[@]}" qtractor >>"$folder.log" 2>&1
  local rc=$?
  grep -E '^nsm:|received signal|^no Qtractor' "$folder.log"
  stage_crashed "$folder.log" && return 1
  [ "$folder/session.qtr" -nt "$folder.start" ] ||
    { echo "Qtractor did not save $folder/session.qtr (status $rc)"; return 1; }
}

# 3 when a saved session lost values, 1 when Qtractor did not open and save.
session() {
  mkdir -p "$STAGE_DIR/first" "$STAGE_DIR/second"
  python3 "$here/qtractor/session.py" write "$STAGE_DIR/first/session.qtr" "$STAGE_VST"
  run "$STAGE_DIR/first" || return 1
  echo "-- saved once:"
  python3 "$here/qtractor/session.py" check "$STAGE_DIR/first/session.qtr" || return 3
  cp "$STAGE_DIR/first/session.qtr" "$STAGE_DIR/second/session.qtr"
  run "$STAGE_DIR/second" || return 1
  echo "-- reopened and saved again:"
  python3 "$here/qtractor/session.py" check "$STAGE_DIR/second/session.qtr" || return 3
}

# 3 when the saved session lost a plug-in or the editor's drag, 1 when
# Qtractor did not open, insert, show the editors or save.
clap_session() {
  local clap="$STAGE_DIR/clap/sorvel-lite.clap"
  [ -f "$clap" ] || { echo "$STAGE_BUILD/src/clap/sorvel-lite.clap is not built"; return 1; }
  mkdir -p "$STAGE_DIR/clap-first" "$STAGE_DIR/clap-second"
  python3 "$here/qtractor/clap-session.py" write "$STAGE_DIR/clap-first/session.qtr"
  run "$STAGE_DIR/clap-first" "$here/qtractor/clap-insert.sh"
  local rc=$?
  grep -E '^inserted|^editor|did not show|^no ' "$STAGE_DIR/clap-first.log"
  [ $rc = 0 ] || return 1
  echo "-- inserted and saved with both editors open:"
  python3 "$here/qtractor/clap-session.py" check "$STAGE_DIR/clap-first/session.qtr" "$clap" || return 3
  cp "$STAGE_DIR/clap-first/session.qtr" "$STAGE_DIR/clap-second/session.qtr"
  run "$STAGE_DIR/clap-second" || return 1
  echo "-- reopened and saved again:"
  python3 "$here/qtractor/clap-session.py" check "$STAGE_DIR/clap-second/session.qtr" "$clap" || return 3
}

status=0
stage_check qtractor-scan scan || status=1
stage_check qtractor-clap-scan clap_scan || status=1

stage_seq
stage_xvfb
stage_jack
mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$STAGE_DIR/clap"
cp "$STAGE_BUILD/src/clap/sorvel-lite.clap" "$STAGE_DIR/clap/" 2>/dev/null
# The plug-ins dialog lists the CLAP folder.
cat >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<CONF
[AutoSave]
Enabled=false

[Options]
Logging\\MessagesLog=true
Logging\\MessagesLogPath=$STAGE_DIR/messages.log

[Plugins]
OpenEditor=false
Vst2Paths=$STAGE_VST
ClapPaths=$STAGE_DIR/clap
CONF
stage_check qtractor-session session || status=1
# A double-click on a plug-in (and its insertion) opens its own editor, not Qtractor's sliders.
sed -i 's/^OpenEditor=false$/OpenEditor=true/' "$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"
stage_check qtractor-clap-editor clap_session || status=1
exit $status
