#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: does nothing when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config g++-multilib
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev
  zlib1g-dev libpng-dev pngcheck
  libfreetype-dev libfontconfig-dev libcairo2-dev
  fonts-liberation2 fonts-paratype fonts-dejavu-core fonts-dejavu-extra
  libx11-dev libxext-dev libxtst-dev libxfixes-dev libxres-dev x11-utils xvfb xauth
  libsndfile1-dev
  lv2-dev liblilv-dev lilv-utils sordi serdi
  lintian zip
  graphviz
  dpf-source  # the CLAP headers (/usr/share/dpf/distrho/src/clap)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
