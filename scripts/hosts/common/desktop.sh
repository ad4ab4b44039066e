# Sourced by a host stage: a private desktop for one host run.
#   stage_begin NAME BUILD   temp folder, private HOME and XDG folders, the two
#                            plug-ins copied into $STAGE_VST; exits 77 when the
#                            build has no plug-ins
#   stage_install PACKAGE... installs the host's Debian packages; exits 77 when
#                            they cannot be installed
#   stage_xvfb               a private X server; sets DISPLAY
#   stage_jack               JACK's dummy driver under a private server name
#   stage_seq                builds the stand-in ALSA sequencer; sets STAGE_SEQ
#   stage_skip REASON / stage_fail REASON
#   stage_check NAME CMD...  one named check (see common/known-bugs)
# Everything started here ends when the stage's shell exits.

stage_skip() { echo "$1"; exit 77; }
stage_fail() { echo "FAILED: $1"; exit 1; }

STAGE_PIDS=()
stage_cleanup() {
  local pid
  for pid in "${STAGE_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${STAGE_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "${STAGE_KEEP:-}" ] || rm -rf "$STAGE_DIR"
}

stage_begin() {
  local name=$1 build=$2
  STAGE_BUILD=$(cd "$build" 2>/dev/null && pwd) || stage_skip "no build folder $build"
  STAGE_PLUGINS="$STAGE_BUILD/src/equalizer"
  for p in sorvel_lite sorvel_lite_stereo; do
    [ -f "$STAGE_PLUGINS/$p.so" ] || stage_skip "$STAGE_PLUGINS/$p.so is not built"
  done
  STAGE_KIV_HOST="$STAGE_BUILD/tools/kiv-host/kiv-host"
  STAGE_DIR=$(mktemp -d "/tmp/host-$name.XXXXXX")
  trap stage_cleanup EXIT
  export HOME="$STAGE_DIR/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$STAGE_DIR/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  STAGE_VST="$STAGE_DIR/vst"
  mkdir -p "$STAGE_VST"
  cp "$STAGE_PLUGINS/sorvel_lite.so" "$STAGE_PLUGINS/sorvel_lite_stereo.so" "$STAGE_VST/"
  export VST_PATH="$STAGE_VST" LXVST_PATH="$STAGE_VST" PYTHONDONTWRITEBYTECODE=1
  echo "stage folder: $STAGE_DIR"
}

stage_install() {
  KIV_SUDO_NONINTERACTIVE=1 "$(dirname "${BASH_SOURCE[0]}")/../../lib/install-packages.sh" "$@" ||
    stage_skip "the packages $* could not be installed here"
}

stage_xvfb() {
  command -v Xvfb >/dev/null || stage_skip "Xvfb is not installed"
  local fifo="$STAGE_DIR/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$STAGE_DIR/xvfb.log" 2>&1 &
  STAGE_PIDS+=($!)
  local number
  read -r -t 20 number <"$fifo" || stage_skip "Xvfb did not start here"
  export DISPLAY=":$number"
  echo "X display: $DISPLAY"
}

stage_jack() {
  command -v jackd >/dev/null || stage_skip "jackd is not installed"
  export JACK_DEFAULT_SERVER="stage-$$"
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 1024 >"$STAGE_DIR/jackd.log" 2>&1 &
  STAGE_PIDS+=($!)
  local i
  for i in $(seq 50); do
    jack_lsp >/dev/null 2>&1 && { echo "JACK server: $JACK_DEFAULT_SERVER"; return 0; }
    sleep 0.2
  done
  cat "$STAGE_DIR/jackd.log"
  stage_skip "jackd's dummy driver did not start here"
}

stage_seq() {
  STAGE_SEQ="$STAGE_DIR/seq-standin.so"
  cc -O2 -Wall -Wextra -Werror -shared -fPIC -o "$STAGE_SEQ" "$(dirname "${BASH_SOURCE[0]}")/seq-standin.c" \
    -lasound || stage_fail "the stand-in sequencer did not build"
}

# "${STAGE_GDB[@]}" COMMAND ...: the command under gdb in batch mode, so that
# a crash leaves every thread's stack in its output; its own exit status
# comes back. stage_crashed LOG tells whether that output shows a crash.
STAGE_GDB=(gdb -q -batch -nx -return-child-result -ex 'handle SIGTERM SIGPIPE nostop noprint pass'
  -ex run -ex 'thread apply all bt 20' --args)
stage_crashed() {
  grep -q 'received signal SIG\(SEGV\|ABRT\|BUS\|FPE\|ILL\)' "$1" || return 1
  echo "the host crashed; its stacks are in $1:"
  grep -m 1 'received signal' "$1"
  local thread
  thread=$(sed -n 's/^Thread \([0-9]*\) .* received signal SIG.*/\1/p' "$1" | head -n 1)
  sed -n "/^Thread $thread (/,/^\$/p" "$1" | head -n 24
}

# stage_check NAME COMMAND ...: one named check. A command exits 3 when it
# fails the way a plug-in bug shows (values lost, the host crashing in the
# plug-in's call) and 1 when the host or the harness went wrong; for a check
# listed in common/known-bugs the first counts as known (status 0) unless
# HOSTS_STRICT=1, so a broken harness is never hidden behind a known bug.
STAGE_KNOWN_BUGS="$(dirname "${BASH_SOURCE[0]}")/known-bugs"
stage_check() {
  local name=$1
  shift
  local known=""
  grep -qE "^$name([[:space:]]|$)" "$STAGE_KNOWN_BUGS" && known=1
  echo "== check $name =="
  "$@"
  local rc=$?
  if [ $rc = 0 ]; then
    echo "check $name: passed"
    [ -n "$known" ] && echo "NOTE: $name now passes: remove its line from scripts/hosts/common/known-bugs"
    return 0
  fi
  if [ $rc = 3 ] && [ -n "$known" ] && [ "${HOSTS_STRICT:-0}" != 1 ]; then
    echo "check $name: KNOWN FAILURE ($(grep -E "^$name([[:space:]]|$)" "$STAGE_KNOWN_BUGS" | sed 's/^[^#]*# *//'))"
    return 0
  fi
  echo "check $name: FAILED"
  return 1
}
