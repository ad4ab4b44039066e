#!/usr/bin/env bash
# Installs the Debian packages a host check needs: scripts/hosts/lib/install-deps.sh HOST
# (ardour). Idempotent; as root or through sudo. Exits non-zero when they cannot be had.
# It lives below scripts/hosts/ because scripts/test-hosts.sh runs every script there.
set -euo pipefail

case "${1:-}" in
  ardour) packages=(ardour xvfb xauth xdotool openbox x11-utils gdb imagemagick python3) ;;
  *) echo "usage: $0 ardour" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "not root and no sudo: cannot install ${missing[*]}"; exit 1; }
  sudo="sudo -n"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
