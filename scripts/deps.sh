#!/usr/bin/env bash
# Installs whatever Dovrane needs to build, run and test that this Debian 12 machine lacks.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6
  libexiv2-dev liblcms2-dev libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev
  libopenjp2-7-dev libgif-dev libraw-dev libssl-dev libglib2.0-dev libxcb1-dev
  # The faces drawn in place of "Segoe UI" (Open Sans) and "Lucida Console" (Liberation Mono), and DejaVu.
  fonts-dejavu-core fonts-open-sans fonts-liberation2
)
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--bench" ]; then
  # Tests add a real X server, a key driver, a window manager, the reference tools of the benchmarks,
  # clang for fuzzing, the validators of the installed desktop entry, metainfo file and manual page, a
  # session bus with the accessibility bus, through which an end-to-end scenario reads the texts a
  # window shows, and a dark desktop style that the look tests run under once more.
  packages+=(xvfb xauth xdotool x11-utils openbox libjpeg-turbo-progs rsync clang libclang-rt-14-dev llvm
             appstream desktop-file-utils groff-base dbus-daemon at-spi2-core libglib2.0-bin adwaita-qt6 python3)
fi
if [ "${1:-}" = "--bench" ]; then
  # The benchmarks alone add ImageMagick, the reference of the large-picture benchmark.
  packages+=(imagemagick)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
