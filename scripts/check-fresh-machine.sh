#!/usr/bin/env bash
# Proves the README's two set-up commands on a minimal Debian 12 with nothing installed by hand: makes a root
# with debootstrap, clones this repository's committed HEAD into a copy of it and runs ./test.sh and
# ./run.sh --version there, once as root and once, in a second copy, as a plain user. The plain user first
# meets the missing packages without sudo (setup.sh must stop and say what to do), then gets sudo as a
# Debian installed without a root password gives it, and last runs again without sudo once nothing is missing.
# It builds the whole tree four times: run it by hand before a release, never in CI.
#   scripts/check-fresh-machine.sh [--only root|user] [WORK_FOLDER]   (as root; OTTUM_JOBS limits the jobs, default 6)
#   DEBIAN_MIRROR names another mirror than debootstrap's own default.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CASES="root user"
if [[ "${1:-}" == --only ]]; then
    CASES="${2:-}"
    [[ "$CASES" == root || "$CASES" == user ]] || { echo "--only takes root or user" >&2; exit 2; }
    shift 2
fi
WORK="$(realpath -m "${1:-$REPO/build/fresh-machine}")"
JOBS="${OTTUM_JOBS:-6}"
PLAYER=player

if [[ $(id -u) -ne 0 ]]; then
    echo "$0 needs root: debootstrap, chroot and mount do" >&2
    exit 1
fi
if ! command -v debootstrap > /dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

MOUNTED=()
unmount_all() {
    local i
    for ((i = ${#MOUNTED[@]} - 1; i >= 0; i--)); do
        umount "${MOUNTED[i]}" 2> /dev/null || umount -l "${MOUNTED[i]}" || true
    done
    MOUNTED=()
}
trap unmount_all EXIT
trap 'exit 130' INT TERM

# mount_at ARGS... TARGET: mounts and remembers TARGET for unmount_all.
mount_at() {
    mount "$@"
    MOUNTED+=("${@: -1}")
}

mount_system() {
    local root="$1"
    mount_at -t proc proc "$root/proc"
    mount_at -t sysfs sys "$root/sys"
    mount_at --bind /dev "$root/dev"
    mount_at --bind /dev/pts "$root/dev/pts"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # debootstrap leaves out what the Debian installer writes: without it "localhost" does not resolve.
    printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' > "$root/etc/hosts"
    # No services start or stop in a root without an init system (sudo's removal tries to).
    printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
}

# in_root ROOT USER COMMAND: runs COMMAND with bash in ROOT as USER, in the user's clone, with a clean
# environment as a login would give it.
in_root() {
    local root="$1" user="$2" command="$3" home=/root
    [[ "$user" != root ]] && home="/home/$user"
    chroot --userspec="$user:$user" "$root" /usr/bin/env -i HOME="$home" USER="$user" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin OTTUM_JOBS="$JOBS" \
        /bin/bash -c "cd ~/ottumdash && $command"
}

clone_into() {
    local root="$1" user="$2" home=/root
    [[ "$user" != root ]] && home="/home/$user"
    git clone -q --no-checkout "$REPO" "$root$home/ottumdash"
    git -C "$root$home/ottumdash" checkout -q --detach "$(git -C "$REPO" rev-parse HEAD)"
    chroot "$root" chown -R "$user:$user" "$home/ottumdash"
}

# timed LABEL ROOT USER COMMAND: runs and logs it, with its wall time and, for ./test.sh, ctest's count.
timed() {
    local label="$1" log="$WORK/$1.log" start status=0
    start=$(date +%s)
    in_root "$2" "$3" "$4" > "$log" 2>&1 || status=$?
    echo "$label: exit $status after $(($(date +%s) - start)) s; $(grep -E 'tests passed' "$log" | tail -1)"
    return $status
}

# must_pass LABEL ROOT USER COMMAND: timed, and on failure the end of its log.
must_pass() {
    if ! timed "$@"; then
        tail -30 "$WORK/$1.log"
        failed=1
    fi
}

mkdir -p "$WORK"
BASE="$WORK/base"
if [[ ! -x "$BASE/bin/bash" ]]; then
    rm -rf "$BASE"
    debootstrap --variant=minbase bookworm "$BASE" ${DEBIAN_MIRROR:+"$DEBIAN_MIRROR"} > "$WORK/debootstrap.log" 2>&1
fi

failed=0
check_as_root() {
    echo "== as root"
    ROOT_ONE="$WORK/as-root"
    rm -rf "$ROOT_ONE"
    cp -a "$BASE" "$ROOT_ONE"
    mount_system "$ROOT_ONE"
    clone_into "$ROOT_ONE" root
    must_pass root-test "$ROOT_ONE" root ./test.sh
    must_pass root-run "$ROOT_ONE" root './run.sh --version'
    unmount_all
}

check_as_user() {
    echo "== as a plain user"
    ROOT_TWO="$WORK/as-user"
    rm -rf "$ROOT_TWO"
    cp -a "$BASE" "$ROOT_TWO"
    mount_system "$ROOT_TWO"
    chroot "$ROOT_TWO" useradd --create-home --shell /bin/bash "$PLAYER"
    clone_into "$ROOT_TWO" "$PLAYER"
    if timed user-without-sudo "$ROOT_TWO" "$PLAYER" ./test.sh; then
        echo "user-without-sudo: ./test.sh passed with packages missing and no sudo"
        failed=1
    elif ! grep -q "sudo is not installed" "$WORK/user-without-sudo.log"; then
        echo "user-without-sudo: ./test.sh failed without saying what to do"
        failed=1
    fi
    chroot "$ROOT_TWO" /bin/bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo" \
        > "$WORK/sudo.log" 2>&1
    echo "$PLAYER ALL=(ALL) NOPASSWD: ALL" > "$ROOT_TWO/etc/sudoers.d/$PLAYER"
    chmod 440 "$ROOT_TWO/etc/sudoers.d/$PLAYER"
    must_pass user-test "$ROOT_TWO" "$PLAYER" ./test.sh
    must_pass user-run "$ROOT_TWO" "$PLAYER" './run.sh --version'
    # Once nothing is missing a plain user needs neither root nor sudo.
    # sudo refuses to go from a system without a root password unless told to.
    chroot "$ROOT_TWO" /usr/bin/env SUDO_FORCE_REMOVE=yes DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq sudo \
        >> "$WORK/sudo.log" 2>&1
    must_pass user-run-without-sudo "$ROOT_TWO" "$PLAYER" './run.sh --version'
    unmount_all
}

for case in $CASES; do
    "check_as_$case"
done

if ((failed)); then
    echo "FAILED: the logs are in $WORK"
    exit 1
fi
echo "passed: the logs are in $WORK"
