#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the delivered database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$root/scripts/common.sh"
qvr_install_packages
qvr_build "$root"

# Started from here, the program works on run/qvr2011.mdb of the checkout (copied from the
# delivered database on first start), not on the user's own database.
mkdir -p "$root/run"
cd "$root/run"
export QVR_DB_PATH="${QVR_DB_PATH:-$root/run/qvr2011.mdb}"
exec "$root/build/bin/qvr" "$@"
