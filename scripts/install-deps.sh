#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Parlex
# need, when any of them is missing. The faces of Chinese, Japanese and
# Korean (fonts-noto-cjk) are large and left to the user (see README). Safe to run again: with everything
# installed it does nothing at all, not even refresh the package lists.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libsqlite3-dev libicu-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libpugixml-dev librsvg2-bin
  fonts-dejavu-core fonts-noto-color-emoji xvfb xauth xdotool
  libharfbuzz-dev fonts-noto-core libexpat1-dev zlib1g-dev
  libmm-glib-dev dbus python3-dbusmock
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq

# Only the missing packages are named, with --no-upgrade, so apt upgrades
# nothing for its own sake. A missing development package can still need a
# newer version of its installed library (Debian keeps the two at the same
# version, and the archive offers only the newest): apt's simulation shows
# which installed packages move, and they are named before anything is done.
moved=$(apt-get -s install --no-upgrade --no-install-recommends "${missing[@]}" 2>/dev/null |
  awk '/^Inst [^ ]+ \[/ { printf "%s ", $2 }') || true
if [ -n "$moved" ]; then
  echo "The missing packages need newer versions of these installed ones, which are upgraded with them: $moved"
fi
$sudo apt-get install -y -qq --no-upgrade --no-install-recommends "${missing[@]}"
