#!/usr/bin/env bash
# Regenerates every embedded asset of Orvane (pictures, icons, sounds) into resources/images,
# resources/icons and resources/audio. Deterministic: fixed seeds and fixed encoder settings.
#   bash resources/generators/generate-all.sh
# Takes several minutes (the photographs are ray traced). The build does not run this; it embeds
# the committed files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/install-generator-deps.sh"
cd "$here"
py=/usr/bin/python3
"$py" gen_icons.py
"$py" gen_controls.py
"$py" gen_background.py
"$py" gen_photos.py
"$py" gen_audio.py
"$py" measure_audio.py
