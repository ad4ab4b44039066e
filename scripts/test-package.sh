#!/usr/bin/env bash
# The package stage of scripts/test.sh: builds the Debian package, installs it
# with dpkg -i, runs "kiv-host info" and "kiv-host validate" from PATH (under
# xvfb-run, with a private home so that nothing in ~/.vst answers instead of
# /usr/lib/vst), and removes it again. Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/package.sh
version=$(sed -n 's/^project(SorvelLite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package=build/packages/sorvel-lite_${version}_amd64.deb
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if dpkg-query -W -f='${Status}' sorvel-lite 2>/dev/null | grep -q "install ok installed"; then
  echo "test-package.sh: sorvel-lite is installed already; remove it first (dpkg -r sorvel-lite)" >&2
  exit 1
fi

home=$(mktemp -d)
cleanup() {
  $sudo dpkg -r sorvel-lite >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT
$sudo dpkg -i "$package"
status=0
tool=$(command -v kiv-host || true)
[ "$tool" = /usr/bin/kiv-host ] || { echo "kiv-host on PATH is '$tool', not /usr/bin/kiv-host" >&2; status=1; }
env -u VST_PATH HOME="$home" kiv-host info sorvel_lite | head -3 || status=1
result=$home/validate-status
echo 1 >"$result"
env -u VST_PATH HOME="$home" KIV_RESULT="$result" xvfb-run -a sh -c 'kiv-host validate sorvel_lite; echo $? >"$KIV_RESULT"' ||
  true
[ "$(cat "$result")" = 0 ] || status=1
man -w kiv-host >/dev/null || { echo "no man page for kiv-host" >&2; status=1; }
$sudo dpkg -r sorvel-lite
for file in /usr/bin/kiv-host /usr/bin/kiv-image /usr/lib/vst/sorvel_lite.so /usr/lib/vst/sorvel_lite_stereo.so; do
  [ ! -e "$file" ] || { echo "$file is left after removing the package" >&2; status=1; }
done
exit $status
