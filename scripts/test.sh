#!/usr/bin/env bash
# Installs, builds and runs every test: the ctest suite in a release build and
# again under AddressSanitizer + UndefinedBehaviorSanitizer, "kiv-host validate"
# on both Sorvel Lite builds in each (and its threads check under
# ThreadSanitizer), then the fuzzers, then the Windows stage (the DLLs
# cross-built and run under Wine, scripts/test-windows.sh).
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
jobs=$(nproc)
status=0

build() {
  echo "== $1 build =="
  scripts/build.sh "$1" && return 0
  echo "== $1 build FAILED =="
  status=1
  return 1
}

# validate FLAVOUR [OPTIONS]: both plug-ins of that build through its own host,
# on a private X server so that the editor check runs too. xvfb-run's status
# also tells of its own clean-up, so the tool's comes back through a file.
validate() {
  local flavour=$1
  shift
  local result
  result=$(mktemp)
  for plugin in sorvel_lite sorvel_lite_stereo; do
    echo "== validate $plugin ($flavour build) =="
    echo 1 >"$result"
    KIV_RESULT=$result xvfb-run -a sh -c '"$@"; echo $? >"$KIV_RESULT"' validate \
      "build/$flavour/tools/kiv-host/kiv-host" validate "build/$flavour/src/equalizer/$plugin.so" --strictness 5 "$@"
    [ "$(cat "$result")" = 0 ] || status=1
  done
  rm -f "$result"
}

run_suite() {
  local flavour=$1
  build "$flavour" || return
  echo "== $flavour tests =="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "build/$flavour" --output-on-failure -j "$jobs" || status=1
  ASAN_OPTIONS=detect_leaks=0 validate "$flavour"
}

run_suite release
echo "== hosts =="
scripts/test-hosts.sh build/release || status=1
run_suite sanitize
if build tsan; then
  TSAN_OPTIONS=halt_on_error=1:exitcode=66 validate tsan --only threads,gestures
fi

for fuzz in scripts/fuzz-*.sh; do
  [ -e "$fuzz" ] || continue
  echo "== $fuzz =="
  "$fuzz" || status=1
done

echo "== Windows stage =="
scripts/test-windows.sh || status=1

if [ $status -ne 0 ]; then
  echo "== SOME TESTS FAILED =="
else
  echo "== ALL TESTS PASSED =="
fi
exit $status
