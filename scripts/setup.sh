#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing and configures a build tree.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_missing_packages() {
    local missing=()
    local pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$ROOT/scripts/packages.txt"
    if ((${#missing[@]})); then
        local sudo=""
        if [[ $(id -u) -ne 0 ]]; then
            # A Debian installed with a root password has no sudo: say what to do instead of failing with 127.
            if ! command -v sudo > /dev/null; then
                {
                    echo "Missing Debian packages: ${missing[*]}"
                    echo "Installing them needs root, and sudo is not installed. Install them as root once:"
                    echo "    su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'"
                    echo "or install sudo and give yourself its rights; then run $0 again."
                } >&2
                exit 1
            fi
            sudo="sudo"
        fi
        echo "Installing missing packages: ${missing[*]}"
        $sudo apt-get update -qq
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# configure_build DIR BUILD_TYPE [extra cmake args...]
configure_build() {
    local dir="$1" type="$2"
    shift 2
    cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" > /dev/null
}

# OTTUM_JOBS limits the parallel jobs of the build and of ctest (default: every core).
build_jobs() {
    if [[ -n "${OTTUM_JOBS:-}" ]]; then
        echo "$OTTUM_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}
