#!/bin/sh
# Runs a program with empty folders mounted over the system's font folders
# and font configuration, in a private mount namespace: what it draws can
# only come from the faces compiled in. Exits 77 (skipped) where namespaces
# are not allowed.
unshare -rm true 2>/dev/null || exit 77
exec unshare -rm sh -c '
  for d in /usr/share/fonts /usr/local/share/fonts /etc/fonts; do
    if [ -d "$d" ]; then mount -t tmpfs none "$d" || exit 1; fi
  done
  [ -z "$(ls -A /usr/share/fonts)" ] || exit 1
  exec "$@"' sh "$@"
