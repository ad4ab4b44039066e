#!/usr/bin/env bash
# Installs, builds and runs every test: the ctest suite in a release build and
# again under AddressSanitizer + UndefinedBehaviorSanitizer, then the fuzzers.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
jobs=$(nproc)
status=0

run_suite() {
  local flavour=$1
  echo "== $flavour build =="
  if ! scripts/build.sh "$flavour"; then
    echo "== $flavour build FAILED =="
    status=1
    return
  fi
  echo "== $flavour tests =="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "build/$flavour" --output-on-failure -j "$jobs" || status=1
}

run_suite release
run_suite sanitize

for fuzz in scripts/fuzz-*.sh; do
  [ -e "$fuzz" ] || continue
  echo "== $fuzz =="
  "$fuzz" || status=1
done

if [ $status -ne 0 ]; then
  echo "== SOME TESTS FAILED =="
else
  echo "== ALL TESTS PASSED =="
fi
exit $status
