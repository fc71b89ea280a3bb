#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the delivered database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$root/scripts/common.sh"
qvr_install_packages
qvr_build "$root"

# The program works on qvr2011.mdb in its working directory (copied from the delivered
# database on first start); here that is the folder run/ of the checkout.
mkdir -p "$root/run"
cd "$root/run"
exec "$root/build/bin/qvr" "$@"
