#!/usr/bin/env bash
# Pen-motion delivery through the desktop host under its own X server, with the
# web view's data in a throw-away folder. Usage: bench/host_pointer.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-build}")
data=$(mktemp -d /tmp/quillmere-pointer-XXXXXX)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME=$data XDG_CACHE_HOME=$data \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/bench/host_pointer_probe" 2>/dev/null
