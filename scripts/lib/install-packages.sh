#!/usr/bin/env bash
# install-packages.sh PACKAGE ...: installs the Debian 12 packages that are
# missing, as root or through sudo (waiting up to ten minutes for another
# apt's lock); does nothing when all are present, fails when they cannot be had.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "not root and no sudo: cannot install ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
  # Host stages must not stop at a password prompt.
  [ "${KIV_SUDO_NONINTERACTIVE:-0}" = 1 ] && sudo="sudo -n"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
