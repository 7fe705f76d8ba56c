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

# Installs the host's tools these scripts use, where they are missing.
need_host_tools() {
    local missing=() tool
    for tool in debootstrap rsync; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

# Makes a minimal Debian RELEASE in ROOT with debootstrap, set up to reach the archive as this
# machine does.
debootstrap_minbase() {
    local release=$1 root=$2 proxy
    proxy=$(apt_proxy)
    http_proxy=$proxy debootstrap --variant=minbase "$release" "$root" "$(debian_archive)" || return 1
    [ -z "$proxy" ] || echo "Acquire::http::Proxy \"$proxy\";" >"$root/etc/apt/apt.conf.d/01proxy"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# The build chroot of RELEASE, made if it is not there yet (or was left half made); prints its path.
build_chroot() {
    local release=$1
    local root=$CHROOT_DIR/$release
    if [ ! -f "$root/.lancador-chroot" ]; then
        rm -rf "$root"
        mkdir -p "$CHROOT_DIR"
        echo "making a Debian $release chroot in $root" >&2
        debootstrap_minbase "$release" "$root" >&2 || return 1
        touch "$root/.lancador-chroot"
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    echo "$root"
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
