#!/usr/bin/env bash
# Installs, builds and runs every test, stage by stage: the ctest suite in a
# release build and again under AddressSanitizer + UndefinedBehaviorSanitizer,
# "kiv-host validate" on both Sorvel Lite builds in each (and its threads
# checks, the CLAP library's too, under ThreadSanitizer), the plug-ins in real
# hosts, the naming rule over every unit of the release build (scripts/check-names.sh), the fuzzers, the
# install script into a private home and a staging folder, the Debian package
# installed and run from PATH, then the Windows stage (the DLLs
# cross-built and run under Wine, scripts/test-windows.sh) and the naming rule
# again over its x86_64 database, which holds the Windows-only units. A Clang build runs
# the ctest suite again from the other compiler.
#   scripts/test.sh           every stage
#   scripts/test.sh --quick   the release build and its ctest suite only
# Each stage's output goes to build/logs/<stage>.log; the console shows one
# line per stage with its result and time, and the end names the failed ones.
set -uo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

# The stages, in order: NAME, the stage it needs to have passed (- for none),
# and the command; one line each, "#" lines are comments. A stage whose need
# failed or was skipped is skipped.
stages_all='
release-build      -                 scripts/build.sh release
release-ctest      release-build     ctest_in release
release-validate   release-build     validate_in release
names              release-build     scripts/check-names.sh build/release
hosts              release-build     scripts/test-hosts.sh build/release
sanitize-build     -                 scripts/build.sh sanitize
sanitize-ctest     sanitize-build    ctest_in sanitize
sanitize-validate  sanitize-build    validate_in sanitize
tsan-build         -                 scripts/build.sh tsan
tsan-validate      tsan-build        validate_threads_in tsan
clang-build        -                 scripts/build.sh clang
clang-ctest        clang-build       ctest_in clang
fuzz-png           -                 scripts/fuzz-png.sh
fuzz-processing    -                 scripts/fuzz-processing.sh
install            release-build     scripts/test-install.sh
package            release-build     scripts/test-package.sh
windows            -                 scripts/test-windows.sh
names-windows      windows           scripts/check-names.sh build/windows-x86_64
'
stages_quick='
release-build      -                 scripts/build.sh release
release-ctest      release-build     ctest_in release
'

ctest_in() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "build/$1" --output-on-failure -j "$(nproc)"
}

# validate_in FLAVOUR [OPTIONS]: both plug-ins of that build through its own
# host, on a private X server so that the editor check runs too.
validate_in() {
  local flavour=$1
  shift
  local failed=0
  for plugin in sorvel_lite sorvel_lite_stereo; do
    echo "== validate $plugin ($flavour build) =="
    ASAN_OPTIONS=detect_leaks=0 scripts/lib/with-xvfb.sh \
      "build/$flavour/tools/kiv-host/kiv-host" validate "build/$flavour/src/equalizer/$plugin.so" --strictness 5 "$@" ||
      failed=1
  done
  return $failed
}

# The threads checks under ThreadSanitizer: both VST 2.x builds', and the CLAP library's.
validate_threads_in() {
  local failed=0
  TSAN_OPTIONS=halt_on_error=1:exitcode=66 validate_in "$1" --only threads,gestures || failed=1
  echo "== validate sorvel-lite.clap ($1 build) =="
  TSAN_OPTIONS=halt_on_error=1:exitcode=66 "build/$1/tools/kiv-host/kiv-host" validate \
    "build/$1/src/clap/sorvel-lite.clap" --strictness 5 --only threads || failed=1
  return $failed
}

scripts/install-deps.sh || exit 1
mkdir -p build/logs
declare -A result
failed=()
start=$SECONDS
stages=$stages_all
[ $quick -eq 1 ] && stages=$stages_quick
while read -r name need command; do
  [[ -z $name || $name == \#* ]] && continue
  log=build/logs/$name.log
  printf '%-18s ' "$name"
  if [ "$need" != - ] && [ "${result[$need]:-}" != pass ]; then
    result[$name]=skip
    printf 'skip   (%s did not pass)\n' "$need"
    continue
  fi
  begin=$SECONDS
  # shellcheck disable=SC2086  # the command's words are split on purpose
  if $command >"$log" 2>&1 </dev/null; then
    result[$name]=pass
  else
    result[$name]=FAIL
    failed+=("$name")
  fi
  printf '%-6s %4d s  %s\n' "${result[$name]}" $((SECONDS - begin)) "$log"
done <<<"$stages"

total=$((SECONDS - start))
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED after ${total} s: ${failed[*]}"
  for name in "${failed[@]}"; do echo "  $name: build/logs/$name.log"; done
  exit 1
fi
echo "ALL PASSED in ${total} s"
