#!/usr/bin/env bash
# The package stage of scripts/test.sh: builds the Debian package, installs it
# with dpkg -i, runs "kiv-host info" and "kiv-host validate" from PATH (under
# a private X server, with a private home so that nothing in ~/.vst answers instead of
# /usr/lib/vst), and removes it again. Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/package.sh
version=$(sed -n 's/^project(SorvelLite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package=build/packages/sorvel-lite_${version}_amd64.deb
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
installed() { dpkg-query -W -f='${Status}' sorvel-lite 2>/dev/null | grep -q "install ok installed"; }
if installed; then  # not ours to remove
  echo "test-package.sh: sorvel-lite is installed already; remove it first (dpkg -r sorvel-lite)" >&2
  exit 1
fi

# dpkg, waiting (up to ten minutes) while another package manager holds its lock.
dpkg_waiting() {
  local out tries=0
  until out=$($sudo dpkg "$@" 2>&1); do
    if [[ $out != *lock* ]] || [ $tries -ge 120 ]; then
      echo "$out" >&2
      return 1
    fi
    tries=$((tries + 1))
    sleep 5
  done
  echo "$out"
}

home=$(mktemp -d)
cleanup() {
  if installed; then dpkg_waiting -r sorvel-lite >/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
dpkg_waiting -i "$package"
status=0
tool=$(command -v kiv-host || true)
[ "$tool" = /usr/bin/kiv-host ] || { echo "kiv-host on PATH is '$tool', not /usr/bin/kiv-host" >&2; status=1; }
info=$(env -u VST_PATH HOME="$home" kiv-host info sorvel_lite) || status=1
echo "$info" | sed -n 1,3p
env -u VST_PATH HOME="$home" scripts/lib/with-xvfb.sh kiv-host validate sorvel_lite || status=1
man -w kiv-host >/dev/null || { echo "no man page for kiv-host" >&2; status=1; }
# The LV2 bundle where LV2 hosts look without being told.
lv2=$(env -u LV2_PATH HOME="$home" lv2info https://kiv-project.example/plugins/sorvel-lite/stereo 2>/dev/null || true)
grep -q "Binary: *file:///usr/lib/lv2/sorvel-lite.lv2/sorvel-lite.so" <<<"$lv2" ||
  { echo "lv2info does not find the packaged LV2 bundle" >&2; status=1; }
dpkg_waiting -r sorvel-lite || status=1
for file in /usr/bin/kiv-host /usr/bin/kiv-image /usr/lib/vst/sorvel_lite.so /usr/lib/vst/sorvel_lite_stereo.so \
  /usr/lib/lv2/sorvel-lite.lv2; do
  [ ! -e "$file" ] || { echo "$file is left after removing the package" >&2; status=1; }
done
exit $status
