#!/usr/bin/env bash
# Runs apt-get with the arguments given, asking nothing, and waits while another apt-get or dpkg
# holds the package system's locks instead of stopping: at most TEXTCONVERT_APT_WAIT seconds
# (default 900), saying what it waits for, then fails with apt-get's own words.
#   scripts/apt-get.sh ARGUMENT...
# apt-get waits for the dpkg lock itself when given a timeout; the lock of the package lists,
# which `apt-get update` takes, it does not wait for, so a run refused for a lock is tried again.
set -uo pipefail
limit="${TEXTCONVERT_APT_WAIT:-900}"
case "$limit" in
    '' | *[!0-9]*) echo "apt-get.sh: TEXTCONVERT_APT_WAIT must be a number of seconds" >&2; exit 2 ;;
esac
said="$(mktemp)"
trap 'rm -f "$said"' EXIT
started=$SECONDS
while :; do
    left=$((limit - (SECONDS - started)))
    [ "$left" -gt 0 ] || left=1
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>"$said"
    status=$?
    if [ "$status" -ne 0 ] && grep -qE 'Could not get lock|Unable to (lock|acquire)' "$said" &&
        [ $((SECONDS - started)) -lt "$limit" ]; then
        holder="$(grep -oE 'held by process [0-9]+ \([^)]*\)' "$said" | head -n 1)"
        echo "apt-get.sh: waiting for the package system's lock${holder:+, $holder}" \
            "($((SECONDS - started)) of $limit s)" >&2
        sleep 5
        continue
    fi
    cat "$said" >&2
    exit "$status"
done
