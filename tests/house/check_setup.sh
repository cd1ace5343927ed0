#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for id, dpkg-query, sudo and apt-get: who installs the missing packages,
# and what a plain user without sudo is told.
#   check_setup.sh ROOT_OF_THE_TREE
set -uo pipefail

TREE="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

# run_case NAME UID INSTALLED(yes|no) SUDO(yes|no) WANT_STATUS WANT_CALLS WANT_SAID
#   WANT_CALLS: the stand-ins' calls, one a line joined by " | "; WANT_SAID: a text stderr must hold (or "").
run_case() {
    local name="$1" uid="$2" installed="$3" sudo="$4" want_status="$5" want_calls="$6" want_said="$7"
    local bin="$WORK/$name/bin" calls="$WORK/$name/calls" status
    mkdir -p "$bin"
    : > "$calls"
    for tool in bash dirname grep env cat; do
        ln -s "$(command -v "$tool")" "$bin/$tool"
    done
    printf '#!/bin/bash\necho %s\n' "$uid" > "$bin/id"
    if [[ $installed == yes ]]; then
        printf '#!/bin/bash\necho -n "install ok installed"\n' > "$bin/dpkg-query"
    else
        printf '#!/bin/bash\nexit 1\n' > "$bin/dpkg-query"
    fi
    printf '#!/bin/bash\necho "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} ${*:1:4}" >> %q\n' "$calls" > "$bin/apt-get"
    if [[ $sudo == yes ]]; then
        printf '#!/bin/bash\necho sudo >> %q\nexec "$@"\n' "$calls" > "$bin/sudo"
    fi
    chmod +x "$bin"/*
    "$(command -v env)" -i PATH="$bin" bash -c 'source "$1/scripts/setup.sh" && install_missing_packages' check_setup "$TREE" \
        > "$WORK/$name/out" 2> "$WORK/$name/err"
    status=$?
    local got_calls
    got_calls="$(paste -sd '|' "$calls" | sed 's/|/ | /g')"
    if [[ $status -ne $want_status ]]; then
        echo "FAIL $name: exit $status, not $want_status"; cat "$WORK/$name/err"; failures=$((failures + 1))
    elif [[ "$got_calls" != "$want_calls" ]]; then
        echo "FAIL $name: called [$got_calls], not [$want_calls]"; failures=$((failures + 1))
    elif [[ -n "$want_said" ]] && ! grep -qF -- "$want_said" "$WORK/$name/err"; then
        echo "FAIL $name: did not say \"$want_said\":"; cat "$WORK/$name/err"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

update="apt-get DEBIAN_FRONTEND= update -qq"
install="apt-get DEBIAN_FRONTEND=noninteractive install -y -qq --no-install-recommends"
run_case root_installs_what_is_missing 0 no no 0 "$update | $install" ""
run_case plain_user_installs_through_sudo 1000 no yes 0 "sudo | $update | sudo | $install" ""
run_case plain_user_without_sudo_is_told_what_to_do 1000 no no 1 "" "sudo is not installed"
run_case plain_user_without_sudo_gets_the_command_for_root 1000 no no 1 "" \
    "su -c 'apt-get update && apt-get install --no-install-recommends fonts-dejavu-extra"
run_case plain_user_needs_no_sudo_when_nothing_is_missing 1000 yes no 0 "" ""
run_case root_installs_nothing_when_nothing_is_missing 0 yes no 0 "" ""

exit $((failures > 0))
