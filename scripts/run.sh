#!/usr/bin/env bash
# Installs what is needed, builds Brisvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBRISVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop display found: the window needs one. Without a desktop, use build/bin/brisvane-cli (see README)." >&2
  exit 1
fi
exec build/bin/brisvane "$@"
