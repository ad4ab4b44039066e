#!/usr/bin/env bash
# Fuzzes the plug-in side of the host boundary for FUZZ_SECONDS (default 30)
# against the processing test plug-in (modes, block buffers, event lists,
# processing calls of any shape, editor opcodes). Crashes are saved to
# tests/framework/dspplugin/crashers/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/fuzz.sh

fuzz_run KIV_PROCESSING_FUZZER kiv_processing_fuzzer tests/framework/dspplugin/kiv_processing_fuzzer \
  tests/framework/dspplugin/crashers "${FUZZ_SECONDS:-30}" -max_len=4096
