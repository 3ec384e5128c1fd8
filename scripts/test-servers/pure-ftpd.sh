#!/usr/bin/env bash
# Runs a private Pure-FTPd on 127.0.0.1 in the foreground for tests:
#   pure-ftpd.sh DIR PORT
# DIR is a fresh folder owned by the caller; the server serves DIR/root as "/" to a virtual user
# kept in DIR's own password database and mapped to the same system test user as vsftpd.sh's.
# Needs root (the server chroots and changes to the test user's id).
# Debian's pure-ftpd package conflicts with vsftpd's, so unless the machine has the server, its
# package is unpacked (not installed) into <build>/test-tools on first use (TESSAPLUME_BUILD_DIR,
# default "build"). "pure-ftpd.sh --install" only unpacks.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${TESSAPLUME_BUILD_DIR:-build}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
tools="$build_dir/test-tools"

if command -v pure-ftpd >/dev/null 2>&1 && command -v pure-pw >/dev/null 2>&1; then
    server=pure-ftpd
    passwords=pure-pw
else
    unpacked="$tools/pure-ftpd"
    server="$unpacked/usr/sbin/pure-ftpd"
    passwords="$unpacked/usr/bin/pure-pw"
    if [ ! -x "$server" ]; then
        mkdir -p "$tools"
        # One installer at a time when several test processes start together.
        exec 9>"$tools/.install.lock"
        flock 9
        if [ ! -x "$server" ]; then
            download=$(mktemp -d "$tools/pure-ftpd-download.XXXXXX")
            # Package lists may be missing on a machine that had nothing to install.
            (cd "$download" && { apt-get download pure-ftpd >&2 2>/dev/null \
                || { apt-get update -qq >&2 && apt-get download pure-ftpd >&2; }; })
            dpkg-deb -x "$download"/pure-ftpd_*.deb "$unpacked"
            rm -rf "$download"
        fi
        flock -u 9
    fi
fi
[ "${1:-}" = "--install" ] && exit 0

dir=$1
port=$2

user=${TESSAPLUME_FTP_USER:-tpftptest}
password=${TESSAPLUME_FTP_PASSWORD:-tp-ftp-secret}

# Parallel runs create the system user once (shared with vsftpd.sh).
(
    flock 9
    if ! id "$user" >/dev/null 2>&1; then
        useradd --no-create-home --home-dir /tmp --shell /bin/bash "$user"
    fi
) 9>/tmp/tessaplume-vsftpd-user.lock

mkdir -p "$dir/root"
chown "$user" "$dir/root"
chmod 0755 "$dir" "$dir/root"

# pure-pw would store an argon2id hash tuned to cost seconds of CPU at every login (and at
# `useradd`), which a loaded test machine stretches past any bound: the test account is written
# with a crypt(3) SHA-512 hash instead, which the server checks in a millisecond. The fields are
# pure-pw's own: name, hash, uid, gid, gecos, home ("/./" chroots there), then the limits, unset.
printf '%s:%s:%s:%s::%s/./::::::::::::\n' "$user" "$(openssl passwd -6 "$password")" \
    "$(id -u "$user")" "$(id -g "$user")" "$dir/root" >"$dir/pureftpd.passwd"
"$passwords" mkdb "$dir/pureftpd.pdb" -f "$dir/pureftpd.passwd"

# -E: no anonymous logins; -A: chroot everyone; -H: no reverse look-ups; -u 1: any non-root id;
# -f none: no syslog.
exec "$server" -S "127.0.0.1,$port" -l "puredb:$dir/pureftpd.pdb" -E -A -H -u 1 -f none
