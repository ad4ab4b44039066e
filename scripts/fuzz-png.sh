#!/usr/bin/env bash
# Fuzzes the PNG decoder (and the pixel map's readers), seeded with the PNG
# suite and every crasher kept so far, for FUZZ_SECONDS (default 60). Crashes
# are saved to tests/png/crashers/, where the unit tests replay them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/fuzz.sh

fuzz_run KIV_PNG_FUZZER kiv_png_fuzzer tests/png/kiv_png_fuzzer tests/png/crashers "${FUZZ_SECONDS:-60}" \
  tests/data/pngsuite
