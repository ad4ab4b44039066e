#!/usr/bin/env bash
# The install stage of scripts/test.sh: scripts/install.sh --user into a
# private home, a system install into a staging folder (DESTDIR), and
# "cmake --install" on its own; each must land where it says, and none may
# change the build's cache.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
expect() {  # FILE...: each must exist
  for file in "$@"; do
    [ -e "$file" ] || { echo "missing: $file" >&2; status=1; }
  done
}
cache() { grep -E '^(CMAKE_INSTALL_PREFIX|KIV_VST_DIR|KIV_LV2_DIR|CMAKE_GENERATOR):' build/release/CMakeCache.txt; }
before=$(cache)

mkdir "$work/home"
HOME=$work/home scripts/install.sh --user
expect "$work"/home/.vst/{sorvel_lite.so,sorvel_lite_stereo.so,sorvel-lite-font-licences/LICENSE} \
  "$work"/home/.local/bin/{kiv-host,kiv-image} "$work"/home/.local/share/man/man1/kiv-host.1 \
  "$work"/home/.lv2/sorvel-lite.lv2/{sorvel-lite.so,sorvel-lite-ui.so,manifest.ttl,mono.ttl,stereo-presets.ttl,ui.ttl}
# LV2 hosts find the user's bundle by its URI.
lv2=$(HOME=$work/home LV2_PATH=$work/home/.lv2 lv2info https://kiv-project.example/plugins/sorvel-lite/mono 2>/dev/null || true)
grep -q "Binary: *file://$work/home/.lv2/sorvel-lite.lv2/sorvel-lite.so" <<<"$lv2" ||
  { echo "lv2info does not find the user's LV2 bundle" >&2; status=1; }
grep -q "Binary: *file://$work/home/.lv2/sorvel-lite.lv2/sorvel-lite-ui.so" <<<"$lv2" ||
  { echo "lv2info does not find the user's LV2 UI" >&2; status=1; }
# Found by name in the user's folder, by the tool installed there.
HOME=$work/home "$work/home/.local/bin/kiv-host" info sorvel_lite | grep -q "^file: *$work/home/.vst/sorvel_lite.so" ||
  { echo "the user install's kiv-host does not find the user's plug-in" >&2; status=1; }

DESTDIR=$work/stage scripts/install.sh --no-build
expect "$work"/stage/usr/local/lib/vst/{sorvel_lite.so,sorvel_lite_stereo.so,sorvel-lite-font-licences/THIRD-PARTY-NOTICES} \
  "$work"/stage/usr/local/bin/{kiv-host,kiv-image} "$work"/stage/usr/local/share/man/man1/kiv-image.1 \
  "$work"/stage/usr/local/share/doc/sorvel-lite/LICENSE \
  "$work"/stage/usr/local/lib/lv2/sorvel-lite.lv2/{sorvel-lite.so,sorvel-lite-ui.so,stereo.ttl,ui.ttl}
[ ! -e "$work/stage/usr/local/.vst" ] || { echo "the system install went into .vst" >&2; status=1; }

cmake --install build/release --prefix "$work/prefix" >/dev/null
expect "$work"/prefix/lib/vst/sorvel_lite.so "$work"/prefix/lib/lv2/sorvel-lite.lv2/manifest.ttl "$work"/prefix/bin/kiv-host

[ "$(cache)" = "$before" ] || { echo "an install changed the build's cache" >&2; status=1; }
[ $status -eq 0 ] && echo "every install landed where it says"
exit $status
