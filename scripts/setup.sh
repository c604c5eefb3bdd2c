#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source dpf-source
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libflac-dev libvorbis-dev libogg-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-gnutls-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst6
  libpng-dev libjpeg-dev zlib1g-dev
  libpugixml-dev libsdl2-dev
  xvfb xauth openbox xsettingsd
  # the standalone's soak (scripts/soak_hour.sh): input, pictures and window places
  xdotool x11-apps x11-utils gdb
  # a sound server of the test's own (a null sink) and its ALSA plug-in, for the standalone's
  # start with an audio device; the plug-in adds a "pulse" device to the list the audio
  # settings tests see, which they pass with
  pulseaudio pulseaudio-utils libasound2-plugins
  python3 python3-mido python3-pil midicsv sox aubio-tools espeak-ng
  libfftw3-single3 libfftw3-dev
  clang libclang-rt-14-dev lld
  fluidsynth timgm6mb-soundfont fluid-soundfont-gm
  ardour
  qtractor
  fonts-dejavu-core
  lame
  # JACK 2's headers, named so that libmpv-dev does not pull in JACK 1 (which would remove qtractor)
  libjack-jackd2-dev
  libmpv-dev libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The embedded typefaces (SIL Open Font License, see resources/fonts/) come from the npm
# registry; the build compiles them in from third_party/fonts-npm.
FONT_PACKAGES=(@expo-google-fonts/jura@0.4.2 @expo-google-fonts/saira-semi-condensed@0.4.2)
fonts_dir="$(cd "$(dirname "$0")/.." && pwd)/third_party/fonts-npm"
if [[ ! -f "$fonts_dir/node_modules/@expo-google-fonts/jura/700Bold/Jura_700Bold.ttf" ||
      ! -f "$fonts_dir/node_modules/@expo-google-fonts/saira-semi-condensed/700Bold/SairaSemiCondensed_700Bold.ttf" ]]; then
  if ! command -v npm >/dev/null 2>&1; then
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    echo "setup: installing npm"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
  fi
  echo "setup: installing the embedded typefaces"
  mkdir -p "$fonts_dir"
  npm install --prefix "$fonts_dir" --no-save --ignore-scripts --no-audit --no-fund --loglevel=error \
    "${FONT_PACKAGES[@]}"
fi

# The sanitizer, release and fuzz builds together hold more objects than ccache keeps by
# default (5 GB): raise its limit, so a second build finds what the first compiled.
if command -v ccache >/dev/null 2>&1; then
  limit_gb="$(ccache -k max_size 2>/dev/null | awk '/G$/ {print int($1)} /M$/ {print 0}')"
  if [[ -z "$limit_gb" || "$limit_gb" -lt 20 ]]; then
    ccache --max-size=20G >/dev/null
  fi
fi
