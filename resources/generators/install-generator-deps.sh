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

bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/install-packages.sh" "${packages[@]}"
