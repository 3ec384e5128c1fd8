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
# shellcheck source=scripts/test-servers/launcher-common.sh
. "$(dirname "$0")/launcher-common.sh"

if command -v pure-ftpd >/dev/null 2>&1 && command -v pure-pw >/dev/null 2>&1; then
    server=pure-ftpd
    passwords=pure-pw
else
    unpacked="$tools/pure-ftpd"
    server="$unpacked/usr/sbin/pure-ftpd"
    passwords="$unpacked/usr/bin/pure-pw"
    pure_ftpd_unpacked() { [ -x "$server" ]; }
    unpack_packages "$unpacked" pure_ftpd_unpacked pure-ftpd
fi
[ "${1:-}" = "--install" ] && exit 0

dir=$1
port=$2

make_test_user
make_served_root "$dir"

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
