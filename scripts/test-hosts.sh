#!/usr/bin/env bash
# Runs the plug-ins in real hosts: every scripts/hosts/*.sh, each under Xvfb
# with a private home, against one build (default: build/release).
# A host script exits 0 when it passed, 77 when its host cannot be installed
# or started here (its last output line says why), anything else on failure.
# Its output goes to build/logs/hosts/NAME.log; this prints a line per host.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
logs=build/logs/hosts
mkdir -p "$logs"
status=0
for script in scripts/hosts/*.sh; do
  [ -e "$script" ] || continue
  name=$(basename "$script" .sh)
  log="$logs/$name.log"
  start=$(date +%s)
  "$script" "$build" >"$log" 2>&1
  rc=$?
  took=$(( $(date +%s) - start ))
  case $rc in
    0)  echo "host $name: passed (${took} s)" ;;
    77) echo "host $name: skipped (${took} s): $(tail -n 1 "$log")" ;;
    *)  echo "host $name: FAILED (${took} s), see $log"; status=1 ;;
  esac
done
exit $status
