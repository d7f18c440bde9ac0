#!/usr/bin/env bash
# Builds Orvane with its tests and runs the whole suite through CTest.
# Extra arguments are passed to ctest (for example: -R core. or --repeat until-fail:3).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVANE_BUILD_DIR:-"$here/build-tests"}
build_type=${ORVANE_BUILD_TYPE:-RelWithDebInfo}
cmake_args=()
[[ -n ${ORVANE_CMAKE_ARGS:-} ]] && read -r -a cmake_args <<<"$ORVANE_CMAKE_ARGS"

cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DORVANE_BUILD_TESTS=ON \
  "${cmake_args[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"

# The editor and integration tests open real windows: without a DISPLAY they get a virtual X server
# with a window manager (scripts/desktop-display.sh).
bash "$here/scripts/desktop-display.sh" ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
