# Shared by run.sh and test.sh: install what is missing, configure and build.
set -euo pipefail

QVR_PACKAGES=(
  cmake g++ make pkg-config ccache
  qt6-base-dev qt6-charts-dev qt6-translations-l10n
  libsqlcipher-dev libssl-dev
  libjpeg62-turbo-dev
  libreoffice-dev libreoffice-writer libreoffice-calc libreoffice-l10n-zh-cn
  fonts-noto-cjk
  libgtest-dev
  xvfb xauth
  xdotool openbox imagemagick xclip
  poppler-utils
  dpkg-dev desktop-file-utils appstream lintian
  clang-14 libclang-rt-14-dev
  libcpp-httplib-dev openssl nginx-light libnginx-mod-http-echo curl
)

qvr_install_packages() {
  local missing=()
  for package in "${QVR_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# qvr_build ROOT [TARGET...]: every target unless some are named.
qvr_build() {
  local root="$1"
  shift
  local jobs
  # QVR_JOBS caps the parallel compilations on a shared machine.
  jobs=${QVR_JOBS:-$(nproc 2>/dev/null || echo 2)}
  # ccache keeps rebuilds of unchanged files cheap, also across checkouts in other folders.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DQVR_WERROR="${QVR_WERROR:-OFF}"
  if [ $# -eq 0 ]; then
    cmake --build "$root/build" -j "$jobs"
  else
    cmake --build "$root/build" -j "$jobs" --target "$@"
  fi
}
