#!/usr/bin/env bash
# Sorvel Lite against its peers (Debian's zam-plugins and lsp-plugins-vst) and
# its stereo build against its mono build, each pair alternating round by
# round in one kiv-host process, then the engine's benchmarks per form: the
# figures of the README's table, all from one run. Needs scripts/build.sh release.
set -euo pipefail
cd "$(dirname "$0")/.."
host=build/release/tools/kiv-host/kiv-host
plugins=build/release/src/equalizer
bench=(--seconds "${BENCH_SECONDS:-10}" --rounds "${BENCH_ROUNDS:-9}")
# Five bands at +3 dB: bands at 0 dB pass their input and are left out.
sorvel=(4 9 14 19 24)
lspMono=(10 19 28 37 46)    # each band's filter type; its gain follows 6 on
lspStereo=(13 22 31 40 49)
sets() {  # OPTION TYPE-VALUE GAIN-OFFSET INDEX...
  local option=$1 type=$2 offset=$3
  shift 3
  for index in "$@"; do
    [[ -n $type ]] && printf -- '%s\n%s\n' "$option" "$index=$type"
    printf -- '%s\n%s\n' "$option" "$((index + offset))=0.6"
  done
}
mapfile -t sorvelSets < <(sets --set "" 0 "${sorvel[@]}")
mapfile -t sorvelPeerSets < <(sets --vs-set "" 0 "${sorvel[@]}")
mapfile -t monoBells < <(sets --vs-set 0.18 6 "${lspMono[@]}")
mapfile -t stereoBells < <(sets --vs-set 0.18 6 "${lspStereo[@]}")

grep -m1 "model name" /proc/cpuinfo || true
uptime
"$host" bench "$plugins/sorvel_lite.so" --vs ZamEQ2-vst.so "${bench[@]}" "${sorvelSets[@]}"
"$host" bench "$plugins/sorvel_lite.so" --vs para-equalizer-x16-mono.so "${bench[@]}" "${sorvelSets[@]}" "${monoBells[@]}"
"$host" bench "$plugins/sorvel_lite_stereo.so" --vs para-equalizer-x16-stereo.so "${bench[@]}" "${sorvelSets[@]}" \
  "${stereoBells[@]}"
for entry in 32 64; do
  "$host" bench "$plugins/sorvel_lite_stereo.so" --vs "$plugins/sorvel_lite.so" --entry "$entry" "${bench[@]}" \
    "${sorvelSets[@]}" "${sorvelPeerSets[@]}"
done
build/release/bench/equalizer/kiv_equalizer_bench --benchmark_filter='BM_Engine<|StartProgram|PathFiltersBound' \
  --benchmark_repetitions="${BENCH_REPETITIONS:-9}" --benchmark_report_aggregates_only=true
uptime
