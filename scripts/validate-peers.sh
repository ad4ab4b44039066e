#!/usr/bin/env bash
# Runs "kiv-host validate" over every VST 2.x plug-in that Debian packages (the
# README's table of peers): installs the packages, then prints one line per
# plug-in with each check's result; the full reports and JSON files go to
# validate-peers/. Not part of CI. Usage: scripts/validate-peers.sh [STRICTNESS]
set -uo pipefail
cd "$(dirname "$0")/.."

packages=(lsp-plugins-vst zam-plugins dpf-plugins-vst dragonfly-reverb-vst iem-plugin-suite-vst zynaddsubfx-vst)
scripts/lib/install-packages.sh "${packages[@]}" xvfb || exit 1
host=build/release/tools/kiv-host/kiv-host
[ -x "$host" ] || scripts/build.sh release || exit 1

out=validate-peers
mkdir -p "$out"
for package in "${packages[@]}"; do
  for plugin in $(dpkg -L "$package" | grep '\.so$'); do
    # Support libraries beside the plug-ins export no entry.
    nm -D --defined-only "$plugin" 2>/dev/null | grep -qE ' (VSTPluginMain|main)$' || continue
    name=$(basename "$plugin" .so)
    xvfb-run -a "$host" validate "$plugin" --strictness "${1:-5}" --json "$out/$name.json" >"$out/$name.txt" 2>/dev/null
    printf '%-22s %-34s %s\n' "$package" "$name" \
      "$(awk '/^check +result/ { table = 1; next } table && NF == 3 { printf "%s:%s ", $1, $2 }' "$out/$name.txt")"
  done
done
