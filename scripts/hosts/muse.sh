#!/usr/bin/env bash
# MusE 4.1: its scanner (muse_plugin_scan, which MusE runs on every plug-in
# file it finds) describes both plug-ins as Linux VST effects, with their
# names, IDs and 27 controls; in its GUI (under Xvfb, JACK's dummy driver, the
# stand-in ALSA sequencer and gdb) the stereo build goes into an effect slot
# and its editor opens.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common/desktop.sh"

stage_begin muse "${1:-build/release}"
stage_install muse jackd2 xvfb xauth xdotool x11-utils gdb libasound2-dev gcc
command -v muse_plugin_scan >/dev/null || stage_skip "muse_plugin_scan is not installed"

# scan PLUGIN NAME: the scanner's record of PLUGIN names it NAME.
scan() {
  local plugin=$1 name=$2 record="$STAGE_DIR/$1.scan.xml"
  : >"$record" # the scanner writes only into a file that exists
  # 16: MusE's type flag for Linux VST.
  timeout 60 muse_plugin_scan -t 16 -f "$STAGE_VST/$plugin.so" -o "$record" >"$STAGE_DIR/$plugin.scan.log" 2>&1
  cat "$record"
  if grep -q "<name>$name</name>" "$record" && grep -q '<ctlInports>27</ctlInports>' "$record"; then
    echo "the scanner lists $name with its 27 controls"
    return 0
  fi
  echo "the scanner does not list $name:"
  cat "$STAGE_DIR/$plugin.scan.log"
  return 1
}

editor() {
  LD_PRELOAD="$STAGE_SEQ" "${STAGE_GDB[@]}" muse -j >"$STAGE_DIR/muse.log" 2>&1 &
  local gdb=$!
  "$here/muse/editor.sh" "$STAGE_DIR/muse.log"
  local rc=$?
  kill $(pgrep -P "$gdb" -x muse) 2>/dev/null
  wait "$gdb"
  if stage_crashed "$STAGE_DIR/muse.log" && [ $rc = 0 ]; then rc=1; fi
  return $rc
}

status=0
stage_check muse-scan scan sorvel_lite "Sorvel Lite" || status=1
stage_check muse-scan scan sorvel_lite_stereo "Sorvel Lite Stereo" || status=1
stage_seq
stage_xvfb
stage_jack
stage_check muse-editor editor || status=1
exit $status
