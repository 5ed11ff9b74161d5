#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine (Debian and npm packages), then configures and
# builds the program into build/ (build/velmor, build/velmor-headless, tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # build tools
  g++ cmake ninja-build pkg-config git ca-certificates curl
  # libraries of the native side
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libspdlog-dev libssl-dev libcurl4-openssl-dev
  libsodium-dev uuid-dev libasio-dev libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libayatana-appindicator3-dev libnotify-dev libsecret-1-dev libbrotli-dev libglib2.0-bin
  # fonts: Japanese and Korean glyphs (the built-in text font has Chinese shapes and no Hangul)
  fonts-noto-cjk
  # C++ tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end tests: virtual display, session bus, keyring, WebDriver, window tools
  xvfb xauth dbus-daemon webkit2gtk-driver gnome-keyring libsecret-tools x11-utils xdotool
  openbox imagemagick hyperfine
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
node_major=0
if command -v node >/dev/null; then node_major=$(node -p 'process.versions.node.split(".")[0]'); fi
if [ "$node_major" -lt 20 ] && ! command -v npm >/dev/null; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# The web build needs Node.js 20 or later. Debian 12 ships 18; then Node.js 20 comes from the
# npm registry into .tools/ and is used from there.
if [ "$node_major" -lt 20 ]; then
  if [ ! -x .tools/node/node_modules/node/bin/node ]; then
    echo "Installing Node.js 20 from the npm registry into .tools/node"
    npm install --prefix .tools/node --no-audit --no-fund --silent node@20
  fi
  export PATH="$PWD/.tools/node/node_modules/node/bin:$PATH"
fi

install_npm() {  # folder
  if [ ! -d "$1/node_modules" ] || [ "$1/package-lock.json" -nt "$1/node_modules/.package-lock.json" ]; then
    echo "Installing npm packages in $1"
    (cd "$1" && npm ci --no-audit --no-fund --silent)
  fi
}
install_npm web
install_npm tests/e2e
install_npm tests/cloud-standin

if [ ! -f build/CMakeCache.txt ]; then cmake --preset release >/dev/null; fi
cmake --build --preset release
