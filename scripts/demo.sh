#!/usr/bin/env bash
# Installs, builds and runs the main job: the bundled host processes audio it
# generates through the built plug-in and reports what it measured.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release
exec build/release/tools/kiv-host/kiv-host demo "$@"
