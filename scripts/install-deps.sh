#!/usr/bin/env bash
# Installs every Debian package that building, testing and CI need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  # toolchain and build
  build-essential cmake ninja-build pkg-config ccache git
  # the embedded-resources table is written by a Python script at build time
  python3
  # JUCE and its system libraries (Debian strips the bundled codecs)
  juce-modules-source fst-dev
  libasound2-dev libcurl4-gnutls-dev libfreetype-dev libgl-dev libgtk-3-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  fonts-open-sans
  # tests, benchmarks and the editor's headless display: a virtual X server with a window manager
  # (scripts/desktop-display.sh), and the X libraries the tests use to watch for X protocol errors
  # and to drive the plug-in's window (RECORD and XTest in libXtst, X-Resource)
  googletest libgtest-dev libgmock-dev libbenchmark-dev libzita-convolver-dev
  xvfb xauth openbox x11-utils libxtst-dev libxres-dev
)

bash "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" "${packages[@]}"
