#!/usr/bin/env bash
# Installs what the build needs, builds Orvane (Release) and installs the plug-ins.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVANE_BUILD_DIR:-"$here/build-release"}

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF
cmake --build "$build_dir" --parallel "$(nproc)"

if cmake --build "$build_dir" --target help | grep -q '^install'; then
  cmake --install "$build_dir"
fi
