#!/usr/bin/env bash
# Installs what the build needs, builds Orvane (Release), installs the plug-ins into ~/.vst and
# ~/.clap and loads each installed plug-in once in the test host.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVANE_BUILD_DIR:-"$here/build-release"}

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF
cmake --build "$build_dir" --parallel "$(nproc)"

if cmake --build "$build_dir" --target help | grep -q '^install'; then
  cmake --install "$build_dir"
fi

# Load every installed plug-in once, as a host does, and print what it offers. The check runs with
# a data folder of its own in which the news check is off, so it reads no user settings and makes
# no network request.
check_data=$(mktemp -d)
trap 'rm -rf "$check_data"' EXIT
mkdir -p "$check_data/Zentrova/Settings"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<ZENTROVA_GLOBAL_SETTINGS ZV-pn1="0"/>\n' \
  >"$check_data/Zentrova/Settings/Zentrova.zvs"
manifest="$build_dir/install_manifest.txt"
host="$build_dir/tools/host/orvane-host"
if [[ -f $manifest && -x $host ]]; then
  while IFS= read -r plugin || [[ -n $plugin ]]; do # the manifest has no final newline
    case "$plugin" in
      *.so | *.clap)
        echo
        echo "== $plugin"
        if ! XDG_DATA_HOME="$check_data" "$host" info "$plugin"; then
          echo "orvane-host could not load $plugin" >&2
          exit 1
        fi
        ;;
    esac
  done <"$manifest"
fi
