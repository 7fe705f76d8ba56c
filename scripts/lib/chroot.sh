# shellcheck shell=bash
# Debian chroots for the scripts that build and test lancador on a given release (test-on,
# test-package). Sourced, not run; needs root.
#
# A release's build chroot lives in $CHROOT_DIR/RELEASE (/var/tmp/lancador-chroots by default) and
# is kept between runs: made with debootstrap --variant=minbase from the Debian archive this
# machine's apt uses, it holds a copy of the committed tree in /src/lancador, Ruffle's files copied
# from this machine's node_modules (npm never runs inside), and what scripts/setup installs there.
# Everything that runs in it runs in namespaces of its own (mounts, processes, and, offline, the
# network): its mounts go and its processes end with the command, also when a step fails or the
# script is stopped.

CHROOT_DIR=${CHROOT_DIR:-/var/tmp/lancador-chroots}

# The Debian archive this machine's apt uses.
debian_archive() {
    local uri
    uri=$(grep -rhoE '^URIs:\s*\S+' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' |
        grep -E '/debian/?$' | head -n 1)
    [ -n "$uri" ] || uri=$(grep -hoE '^deb\s+(\[[^]]*\]\s+)?\S+' /etc/apt/sources.list 2>/dev/null |
        awk '{print $NF}' | grep -E '/debian/?$' | head -n 1)
    echo "${uri:-http://deb.debian.org/debian}"
}

# This machine's apt proxy, if it has one.
apt_proxy() {
    apt-config shell proxy Acquire::http::Proxy | sed -n "s/^proxy='\(.*\)'$/\1/p"
}

# Installs the host's tools these scripts use, where they are missing: debootstrap makes the
# chroots, rsync copies the tree in, ip (iproute2) brings up the loopback device of an offline run.
need_host_tools() {
    local packages=() tool_and_package
    for tool_and_package in debootstrap:debootstrap rsync:rsync ip:iproute2; do
        command -v "${tool_and_package%%:*}" >/dev/null || packages+=("${tool_and_package#*:}")
    done
    if [ "${#packages[@]}" -gt 0 ]; then
        echo "installing on this machine what the chroots need: ${packages[*]}" >&2
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}" >/dev/null
    fi
}

# The mount points at or below DIR (an absolute path without symbolic links), deepest first, one a
# line; a path mounted over twice comes twice. /proc/self/mountinfo writes a space, tab, newline or
# backslash in a path as \ and three octal digits.
mounts_below() {
    local dir=$1 mount
    awk '{ print $5 }' /proc/self/mountinfo | while IFS= read -r mount; do
        mount=$(printf '%b' "${mount//\\/\\0}")
        case "$mount" in "$dir" | "$dir"/*) printf '%s\n' "$mount" ;; esac
    done | LC_ALL=C sort -r
}

# Removes DIR and all below it, and nothing else. A run that was killed can leave mounts below a
# chroot (a bind mount of /dev, say): they are unmounted first, deepest first (lazily if busy),
# and rm stays on DIR's own filesystem, so that what is still mounted there is never emptied.
remove_tree() {
    [ -e "$1" ] || return 0
    unmount_below "$1" && rm -rf --one-file-system "$1"
}

# Unmounts all that is mounted below DIR (not DIR itself), deepest first; lazily what is busy.
unmount_below() {
    local dir mount
    dir=$(realpath -e "$1") || return 1
    while IFS= read -r mount; do
        [ "$mount" != "$dir" ] || continue
        umount "$mount" 2>/dev/null || umount -l "$mount" || return 1
    done < <(mounts_below "$dir")
}

# Makes a minimal Debian RELEASE in ROOT with debootstrap, set up to reach the archive as this
# machine does. debootstrap mounts /proc, /sys and /dev below ROOT while it installs: it runs in a
# mount namespace of its own, so that those mounts end with it, also when it is stopped midway.
debootstrap_minbase() {
    local release=$1 root=$2 proxy
    proxy=$(apt_proxy)
    unshare --mount --propagation private env http_proxy="$proxy" \
        debootstrap --variant=minbase "$release" "$root" "$(debian_archive)" || return 1
    [ -z "$proxy" ] || echo "Acquire::http::Proxy \"$proxy\";" >"$root/etc/apt/apt.conf.d/01proxy"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# The build chroot of RELEASE, made if it is not there yet (or was left half made); prints its path.
build_chroot() {
    local release=$1
    local root=$CHROOT_DIR/$release
    if [ ! -f "$root/.lancador-chroot" ]; then
        remove_tree "$root" || return 1
        mkdir -p "$CHROOT_DIR"
        echo "making a Debian $release chroot in $root" >&2
        debootstrap_minbase "$release" "$root" >&2 || return 1
        touch "$root/.lancador-chroot"
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    echo "$root"
}

# Gives PATHS (with all below them), which a script run through sudo made in the caller's tree, to
# the user who called sudo (SUDO_UID and SUDO_GID), so that the tree stays theirs to change and
# remove. Run as root without sudo, they stay root's.
give_to_caller() {
    [ -n "${SUDO_UID:-}" ] || return 0
    chown -R -h "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$@"
}

# Copies the committed tree of SOURCE, with its node_modules, into ROOT's /src/lancador. Files
# whose contents did not change keep their times, so the build folders kept there build only what
# changed.
copy_tree() {
    local source=$1 root=$2
    local staging
    staging=$(mktemp -d)
    git -C "$source" archive HEAD | tar -x -C "$staging" || { rm -rf "$staging"; return 1; }
    mkdir -p "$root/src/lancador"
    rsync -rlpc --delete --exclude='/build*/' --exclude='/node_modules/' "$staging/" "$root/src/lancador/"
    rm -rf "$staging"
    rsync -rlpc --delete "$source/node_modules/" "$root/src/lancador/node_modules/"
}

# Runs COMMAND as root in ROOT's /src/lancador with a clean environment (the names in PASS_ENV
# are passed on), in namespaces of its own: /proc, /sys, /dev, /dev/pts and /dev/shm are mounted
# for it only. With --offline it also has a network of its own, with only the loopback device.
in_chroot() {
    local network=() offline=
    if [ "${1:-}" = --offline ]; then
        network=(--net)
        offline=1
        shift
    fi
    local root=$1
    shift
    local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
        LANG=C.UTF-8 TERM=dumb)
    local name
    for name in ${PASS_ENV:-}; do
        [ -n "${!name+set}" ] && environment+=("$name=${!name}")
    done
    OFFLINE=$offline unshare --mount --pid --fork --kill-child "${network[@]}" --mount-proc="$root/proc" \
        /bin/sh -c '
            root=$1; shift
            mount -t sysfs sys "$root/sys" && mount --bind /dev "$root/dev" &&
                mount -t devpts devpts "$root/dev/pts" && mount -t tmpfs shm "$root/dev/shm" || exit 125
            if [ -n "$OFFLINE" ]; then ip link set lo up || exit 125; fi
            exec chroot "$root" /usr/bin/env -i "$@"' \
        sh "$root" "${environment[@]}" /bin/sh -c 'cd /src/lancador 2>/dev/null; exec "$@"' sh "$@"
}
