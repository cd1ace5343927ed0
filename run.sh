#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

install_missing_packages
configure_build build/release Release -DOTTUM_TESTS=OFF
cmake --build "$ROOT/build/release" -j "$(build_jobs)"

GAME="$ROOT/build/release/bin/OttumDash"
if [[ ! -x "$GAME" ]]; then
    echo "Everything built, but the game itself is not runnable yet: $GAME does not exist."
    exit 0
fi
cd "$ROOT/build/release/bin"
exec "$GAME" "$@"
