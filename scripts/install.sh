#!/usr/bin/env bash
# Installs Sorvel Lite: both plug-ins (with the licences of what they carry),
# the LV2 bundle, the CLAP library, kiv-host and kiv-image with their man
# pages, and prints what went where.
#   scripts/install.sh            system: /usr/local/lib/vst, /usr/local/lib/lv2, /usr/lib/clap,
#                                 /usr/local/bin (as root)
#   scripts/install.sh --user     one user: ~/.vst, ~/.lv2, ~/.clap, ~/.local/bin
# CLAP hosts look in ~/.clap and /usr/lib/clap only (and $CLAP_PATH), so the
# system install puts the CLAP library there rather than under /usr/local.
# DESTDIR=DIR puts a system install under a staging folder. Builds the release
# build first when it is missing or out of date. The build's cache is never
# changed: the files are installed through "cmake --install" into a private
# staging folder and copied from there, so one install never moves another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: scripts/install.sh [--user] [--no-build]" >&2
  exit 2
}
mode=system
build=1
for arg in "$@"; do
  case "$arg" in
    --user) mode=user ;;
    --no-build) build=0 ;;
    -h|--help) sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) usage ;;
  esac
done

if [ "$mode" = user ]; then
  [ -n "${HOME:-}" ] || { echo "install.sh: HOME is not set" >&2; exit 1; }
  vst_dir=$HOME/.vst
  lv2_dir=$HOME/.lv2
  clap_dir=$HOME/.clap
  bin_dir=$HOME/.local/bin
  share_dir=$HOME/.local/share
else
  dest=${DESTDIR:-}
  vst_dir=$dest/usr/local/lib/vst
  lv2_dir=$dest/usr/local/lib/lv2
  clap_dir=$dest/usr/lib/clap
  bin_dir=$dest/usr/local/bin
  share_dir=$dest/usr/local/share
  if [ -z "$dest" ] && [ "$(id -u)" -ne 0 ]; then
    echo "install.sh: a system install needs root (sudo scripts/install.sh), or use --user" >&2
    exit 1
  fi
fi

. scripts/lib/release-build.sh
if [ $build -eq 1 ]; then ensure_release_build install.sh || exit 1; fi
[ -f build/release/cmake_install.cmake ] || { echo "install.sh: no release build; run scripts/build.sh release" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The prefix is the staging folder's own: nothing of it reaches the cache.
env -u DESTDIR cmake --install build/release --prefix "$stage" --strip >/dev/null

place() {  # FROM TO: copies the files of FROM into TO
  local from=$1 to=$2
  [ -d "$from" ] || return 0
  mkdir -p "$to"
  cp -R "$from"/. "$to"/
  (cd "$from" && find . -type f | sort) | while read -r file; do
    echo "  ${to}/${file#./}"
  done
}
echo "installed ($mode):"
# One line a plug-in format.
place "$stage/lib/vst" "$vst_dir"
place "$stage/lib/lv2" "$lv2_dir"
place "$stage/lib/clap" "$clap_dir"
place "$stage/bin" "$bin_dir"
place "$stage/share/man" "$share_dir/man"
place "$stage/share/doc/sorvel-lite" "$share_dir/doc/sorvel-lite"

if [ "$mode" = user ]; then
  case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "note: $bin_dir is not on PATH; add it to run kiv-host and kiv-image by name" ;;
  esac
  echo "note: Ardour scans ~/.vst only once it is added in Preferences > Plugins"
fi
