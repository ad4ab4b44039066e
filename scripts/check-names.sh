#!/usr/bin/env bash
# Fails when any declaration breaks the naming rule (the root .clang-tidy, docs/style.md):
# clang-tidy-14 over every translation unit of a build's compile database, in parallel.
#   scripts/check-names.sh [BUILD_DIR]   (default build/release, built first: generated
#                                         headers must exist)
# Each finding is printed once: file:line, the declaration, the rule it breaks.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy)}
db=$build/compile_commands.json
if [ ! -f "$db" ]; then
  echo "check-names: no $db (run scripts/build.sh release first)" >&2
  exit 2
fi

units=$(mktemp)
out=$(mktemp)
cross=
trap 'rm -rf "$units" "$out" $cross' EXIT
python3 -c 'import json, sys
for f in sorted({e["file"] for e in json.load(open(sys.argv[1]))}): print(f)' "$db" >"$units"
count=$(wc -l <"$units")

# A cross build's units parse as its target with its compiler's C++ and system headers
# (clang's own intrinsics stay), from a copy of its database without the GCC-only flags
# clang refuses.
extra=()
compiler=$(python3 -c 'import json, shlex, sys
e = json.load(open(sys.argv[1]))[0]
print(e["arguments"][0] if "arguments" in e else shlex.split(e["command"])[0])' "$db")
case "$(basename "$compiler")" in
  *-w64-mingw32-*)
    cross=$(mktemp -d)
    python3 -c 'import json, shlex, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    args = e.pop("arguments", None) or shlex.split(e.pop("command"))
    e["arguments"] = [a for a in args if a != "-fno-keep-inline-dllexport"]
json.dump(entries, open(sys.argv[2], "w"))' "$db" "$cross/compile_commands.json"
    build=$cross
    extra+=(--extra-arg-before=--target="$(basename "$compiler" | sed 's/-g++.*//')" --extra-arg=-nostdinc++)
    while read -r dir; do
      case "$dir" in */include|*/include-fixed) ;; *) extra+=(--extra-arg=-isystem"$dir") ;; esac
    done < <(echo | "$compiler" -E -x c++ - -v 2>&1 | sed -n '/#include <...>/,/End of search/{/^ /s/^ //p}')
    ;;
esac

# Every unit's status counts: one that fails to parse is a failure, not a skip.
status=0
tr '\n' '\0' <"$units" |
  xargs -0 -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet "${extra[@]}" >"$out" 2>&1 || status=$?

# One line per declaration (a header's finding comes from every unit including it), with the
# rule it breaks.
findings=$(python3 - "$PWD/" "$out" <<'PY'
import os, re, sys
root, log = sys.argv[1], sys.argv[2]
rules = {
    "parameter": "parameters are PascalCase (Index, SampleFrames)",
    "global constant": "namespace-scope constants take the k prefix (kBandCount)",
    "static constant": "function-static constants take the k prefix (kTable)",
}
seen = set()
for line in open(log, errors="replace"):
    m = re.match(r"^(\S.*?):(\d+):\d+: (warning|error): (.*?)(?: \[([\w.-]+)\])?$", line.rstrip("\n"))
    if not m:
        continue
    path, number, _, text, check = m.groups()
    path = os.path.normpath(path)
    path = path[len(root):] if path.startswith(root) else path
    style = re.match(r"invalid case style for (.+) '(.+)'$", text)
    if style:
        kind, name = style.groups()
        text = f"{kind} '{name}': {rules.get(kind, 'see docs/style.md')}"
    entry = f"{path}:{number}: {text} [{check or 'compile'}]"
    if entry not in seen:
        seen.add(entry)
        print(entry)
PY
)
if [ -n "$findings" ]; then
  echo "$findings" | sort
  echo "check-names: $(echo "$findings" | wc -l) finding(s) in $count units: the naming rule" \
    "(docs/style.md; a name mirroring a format or platform goes into the root .clang-tidy's IgnoredRegexp)." >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$out" >&2
  echo "check-names: clang-tidy failed (status $status)" >&2
  exit 1
fi
echo "check-names: $count units clean"
