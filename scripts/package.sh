#!/usr/bin/env bash
# Builds the packages into build/packages/:
#   sorvel-lite_<version>_amd64.deb   the plug-ins in /usr/lib/vst and /usr/lib/clap, the LV2
#       bundle in /usr/lib/lv2/sorvel-lite.lv2, kiv-host and kiv-image in /usr/bin, man pages,
#       copyright (Debian format), changelog;
#       its dependencies are those of the libraries the binaries link
#       (dpkg-shlibdeps); lintian runs on it and must report no error or
#       warning (docs/packaging.md lists the informational tags it shows).
#   sorvel-lite_<version>_windows.zip  the Windows DLLs, sorvel-lite.clap, the LV2 bundle
#       sorvel-lite.lv2 and kiv-host.exe of each word size with a read-me and the licences,
#       when scripts/build-windows.sh has built them (--windows builds them first); the zip
#       must hold every file of both bundles.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

windows=0
for arg in "$@"; do
  case "$arg" in
    --windows) windows=1 ;;
    *) echo "usage: scripts/package.sh [--windows]" >&2; exit 2 ;;
  esac
done

for tool in dpkg-deb dpkg-shlibdeps lintian zip unzip; do
  command -v "$tool" >/dev/null || scripts/install-deps.sh
done
. scripts/lib/release-build.sh
ensure_release_build package.sh

version=$(sed -n 's/^project(SorvelLite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build/packages
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Debian copyright file: the template's stanzas, then each licence's
# text: the project's from LICENSE, the faces' from their Debian packages.
license_stanza() {  # FILE: the first License paragraph of a Debian copyright file
  awk '/^License: / { if (seen++) exit; on = 1 } on && /^[^ ]/ && !/^License: / { exit } on' "$1"
}
write_copyright() {
  cat packaging/debian/copyright.in
  echo "License: Expat"
  sed -n '/^Permission is hereby granted/,$p' LICENSE | sed 's/^$/./; s/^/ /'
  for package in fonts-liberation2 fonts-paratype fonts-dejavu-core; do
    echo
    license_stanza "/usr/share/doc/$package/copyright"
  done
}

deb() {
  local tree=$work/deb
  env -u DESTDIR DESTDIR="$tree" cmake --install build/release --prefix /usr --strip >/dev/null
  # The package's copyright file holds every licence; no extra copies.
  rm -rf "$tree/usr/lib/vst/sorvel-lite-font-licences" "$tree/usr/lib/clap/sorvel-lite-font-licences"
  rm -f "$tree/usr/share/doc/sorvel-lite/LICENSE" "$tree/usr/share/doc/sorvel-lite/THIRD-PARTY-NOTICES"
  local doc=$tree/usr/share/doc/sorvel-lite
  mkdir -p "$doc"
  write_copyright >"$doc/copyright"
  gzip -9n <packaging/debian/changelog >"$doc/changelog.gz"
  gzip -9n "$tree"/usr/share/man/man1/*.1
  chmod -R u=rwX,go=rX "$tree"
  chmod 0644 "$tree"/usr/lib/vst/*.so "$tree"/usr/lib/lv2/sorvel-lite.lv2/* "$tree"/usr/lib/clap/*.clap

  # dpkg-shlibdeps reads the package's name from a control file of its own.
  mkdir -p "$work/shlibs/debian"
  printf 'Source: sorvel-lite\n\nPackage: sorvel-lite\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
  local depends
  depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$tree"/usr/bin/* "$tree"/usr/lib/vst/*.so "$tree"/usr/lib/lv2/*/*.so \
              "$tree"/usr/lib/clap/*.clap 2>/dev/null |
            sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; return 1; }
  local size
  size=$(du -sk --apparent-size "$tree/usr" | cut -f1)
  mkdir -p "$tree/DEBIAN"
  sed -e "s/@VERSION@/$version/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    packaging/debian/control.in >"$tree/DEBIAN/control"
  (cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
  local package=$out/sorvel-lite_${version}_amd64.deb
  dpkg-deb --root-owner-group -Zxz --build "$tree" "$package" >/dev/null
  echo "built $package"
  echo "  Depends: $depends"
  local report
  report=$(lintian --info "$package" 2>&1 | grep -v "^running with root privileges" || true)
  if [ -n "$report" ]; then
    echo "$report"
    echo "package.sh: lintian reports the above" >&2
    return 1
  fi
  echo "  lintian: clean"
}

windows_zip() {
  local dirs=(build/windows-x86_64 build/windows-i686)
  if [ $windows -eq 1 ]; then scripts/build-windows.sh >build/logs/windows-build.log 2>&1; fi
  for dir in "${dirs[@]}"; do
    [ -f "$dir/src/equalizer/SorvelLite.dll" ] || { echo "no Windows build (scripts/build-windows.sh, or --windows)"; return 0; }
  done
  local tree=$work/zip/sorvel-lite-$version-windows
  mkdir -p "$tree/x64" "$tree/x86"
  for arch in x64:x86_64 x86:i686; do
    cp "build/windows-${arch#*:}/src/equalizer/SorvelLite.dll" "build/windows-${arch#*:}/src/equalizer/SorvelLiteStereo.dll" \
       "build/windows-${arch#*:}/src/clap/sorvel-lite.clap" \
       "build/windows-${arch#*:}/tools/kiv-host/kiv-host.exe" "$tree/${arch%%:*}/"
    cp -r "build/windows-${arch#*:}/lv2/sorvel-lite.lv2" "$tree/${arch%%:*}/"
  done
  sed "s/@VERSION@/$version/" packaging/windows/README.txt | sed 's/$/\r/' >"$tree/README.txt"
  sed 's/$/\r/' LICENSE >"$tree/LICENSE.txt"
  sed 's/$/\r/' THIRD-PARTY-NOTICES >"$tree/THIRD-PARTY-NOTICES.txt"
  local zip=$root/$out/sorvel-lite_${version}_windows.zip
  rm -f "$zip"
  (cd "$work/zip" && zip -qrX "$zip" "sorvel-lite-$version-windows")
  # Each bundle whole: its manifest, its Turtle and both DLLs, as an LV2 host needs them.
  local listed
  listed=$(unzip -Z1 "$zip")
  for arch in x64 x86; do
    for file in manifest.ttl mono.ttl stereo.ttl mono-presets.ttl stereo-presets.ttl ui.ttl \
        sorvel-lite.dll sorvel-lite-ui.dll; do
      grep -qx "sorvel-lite-$version-windows/$arch/sorvel-lite.lv2/$file" <<<"$listed" ||
        { echo "the zip lacks $arch/sorvel-lite.lv2/$file" >&2; return 1; }
    done
  done
  echo "built $out/sorvel-lite_${version}_windows.zip"
}

deb
windows_zip
