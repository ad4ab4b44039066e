#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: does nothing when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config g++-multilib
  clang libclang-rt-14-dev clang-format-14 clang-tidy-14
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev
  zlib1g-dev libpng-dev pngcheck
  libfreetype-dev libfontconfig-dev libcairo2-dev
  fonts-liberation2 fonts-paratype fonts-dejavu-core fonts-dejavu-extra
  libx11-dev libxext-dev libxtst-dev libxfixes-dev libxres-dev x11-utils xvfb xauth
  libsndfile1-dev
  lv2-dev liblilv-dev lilv-utils sordi serdi
  lintian zip unzip
  graphviz
  dpf-source  # the CLAP headers (/usr/share/dpf/distrho/src/clap)
)

exec "$(dirname "$0")/lib/install-packages.sh" "${packages[@]}"
