#!/bin/bash
# Two stations on one folder seen through two FUSE (bindfs) mounts, as two machines see a share: each station
# runs counter-and-insert rounds (bench/stations --rounds) on its own mount.
#   plain mounts: each mount keeps its locks to itself; both stations are refused, with the reason;
#   locks forwarded, -o direct_io: the locks reach the folder, but bindfs holds them all in its own process,
#     so two opens of a file through one mount are not kept apart: refused too, with that reason;
#   the same two, the stations not asking (--unchecked): what the rounds do there (one station a mount);
#   locks forwarded, the kernel's cache kept, not asking: shown for comparison.
# Needs bindfs and /dev/fuse (root, or a user allowed to mount FUSE). Usage:
#   bash bench/stations/two-mounts.sh [build folder] [rounds per station] [rows the table starts with]
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
rounds=${2:-300}
rows=${3:-10000}
bench=$build/bench/stations/stations_bench
if [ ! -x "$bench" ]; then echo "no $bench: build the target stations_bench first" >&2; exit 2; fi
if ! command -v bindfs >/dev/null || [ ! -e /dev/fuse ]; then
    echo "bindfs or /dev/fuse is missing: FUSE mounts cannot be made here" >&2
    exit 2
fi
unmount=$(command -v fusermount3 || command -v fusermount || echo umount)
work=$(mktemp -d /tmp/plom-mounts-XXXXXX)
mkdir -p "$work/folder" "$work/m1" "$work/m2"
cleanup() {
    for m in "$work/m1" "$work/m2"; do mountpoint -q "$m" && "$unmount" -u "$m" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

run() {
    local title=$1 check=$2
    shift 2
    echo "=== $title (bindfs $*)"
    rm -rf "$work/folder/data"
    "$bench" --prepare="$work/folder/data" --rows="$rows" >/dev/null || return 1
    for m in "$work/m1" "$work/m2"; do
        bindfs "$@" "$work/folder" "$m" || { echo "bindfs failed" >&2; return 1; }
    done
    "$bench" --folders="$work/m1/data,$work/m2/data" --stations=2 --rounds="$rounds" --rows="$rows" $check 2>/dev/null |
        sed -n '/stations running/,$p'
    for m in "$work/m1" "$work/m2"; do "$unmount" -u "$m"; done
}

forward="--no-allow-other --enable-lock-forwarding --multithreaded"
run "plain mounts: refused" "" --no-allow-other
run "locks forwarded, direct_io: refused" "" $forward -o direct_io
run "plain mounts, not asked" --unchecked --no-allow-other
run "locks forwarded, direct_io, not asked" --unchecked $forward -o direct_io
run "locks forwarded, the kernel's cache kept, not asked" --unchecked $forward
