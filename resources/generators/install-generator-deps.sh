#!/usr/bin/env bash
# Installs the Debian packages that the asset generators need (not needed to build Orvane: the
# build embeds the committed files). Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  python3 python3-numpy python3-scipy python3-pil
  # 24-bit FLAC and Ogg Vorbis encoders
  flac vorbis-tools
  # the gong, case and knob renderings
  povray
  # the Open Sans fonts used for the lettering on the background picture
  fonts-open-sans
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
