#!/usr/bin/env bash
# Fails when clang-format would change any tracked C++ file (the layout in .clang-format);
# the host stand-ins under scripts/hosts are C kept in their own look.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format)}
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' ':!scripts/hosts' | xargs -0 -P 8 -n 40 "$format" --dry-run --Werror
