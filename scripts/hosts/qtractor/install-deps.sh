#!/usr/bin/env bash
# Installs what the Qtractor stage needs (Debian 12 packages); does nothing
# when they are present. Fails where they cannot be installed.
set -euo pipefail
packages=(qtractor jackd2 xvfb xauth xdotool gdb libasound2-dev gcc python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo -n"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
