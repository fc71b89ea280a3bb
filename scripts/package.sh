#!/usr/bin/env bash
# Builds the Debian package build/qvr_<version>_<arch>.deb from this checkout: installs what
# is missing, builds what the package holds, and lets CPack make the package.
#   scripts/package.sh
# Then install it with: sudo apt install ./build/qvr_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
qvr_install_packages
qvr_build "$root" qvr qvr-batch delivered_db packaging_files
cd "$root/build"
rm -f qvr_*.deb
cpack -G DEB
package="$(ls "$root"/build/qvr_*.deb)"
lintian "$package"
echo "$package"
