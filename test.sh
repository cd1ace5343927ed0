#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer + UBSan) and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

install_missing_packages
configure_build build/test Debug -DOTTUM_TESTS=ON -DOTTUM_SANITIZE=ON
cmake --build "$ROOT/build/test" -j "$(build_jobs)"

export SDL_VIDEODRIVER=dummy
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The programs' logs go to the user's state folder: keep the test runs' inside the build tree.
export XDG_STATE_HOME="$ROOT/build/test/state"
cd "$ROOT/build/test"
ctest --output-on-failure -j "$(build_jobs)" "$@"
