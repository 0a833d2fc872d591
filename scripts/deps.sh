#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vexal need, when any is
# missing. As root it runs apt-get; otherwise it prints the one line to run.
set -eu
packages=(
    cmake ninja-build clang g++ python3 pkg-config
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    wine wine64 fonts-wine xvfb xauth x11-apps imagemagick
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    googletest libgtest-dev libbenchmark-dev valgrind
    zlib1g-dev libpng-dev libdeflate-dev libisal-dev libspng-dev libstb-dev liblodepng-dev
    libz-mingw-w64-dev zopfli
    wasi-libc libclang-rt-14-dev-wasm32 libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 lld-14 nodejs npm libxml2-utils
    chromium
)
# Node and npm installed otherwise (a nodejs package that carries npm, which
# Debian's npm package would conflict with) serve as well.
provided() {
    case $1 in
        nodejs) command -v node >/dev/null ;;
        npm) command -v npm >/dev/null ;;
        *) false ;;
    esac
}
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || provided "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Vexal needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
