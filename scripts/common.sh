# Shared by run.sh and test.sh: install what the build needs, then configure
# and build in build/. Safe to run again: it installs only what is missing.
set -euo pipefail

KV_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite qt6-translations-l10n
  libgl-dev libxlsxwriter-dev libzip-dev libzint-dev libsodium-dev libicu-dev libsqlite3-dev
  libgtest-dev libbenchmark-dev fonts-noto-cjk unicode-data
  poppler-utils zbar-tools sqlite3 xvfb xauth
)

kv_install_packages() {
  local missing=()
  for p in "${KV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# kv_build [TARGET...]: configures and builds the given targets, or every
# target (the tests and benchmarks too) when none is given.
kv_build() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$root/build" -j "$(nproc)" "${targets[@]}"
}
