#!/usr/bin/env bash
# Runs a private Pure-FTPd on 127.0.0.1 in the foreground for tests:
#   pure-ftpd.sh DIR PORT
# DIR is a fresh folder owned by the caller; the server serves DIR/root as "/" to a virtual user
# kept in DIR's own password database and mapped to the same system test user as vsftpd.sh's.
# Needs root (the server chroots and changes to the test user's id).
set -euo pipefail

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

printf '%s\n%s\n' "$password" "$password" |
    pure-pw useradd "$user" -u "$user" -d "$dir/root" \
        -f "$dir/pureftpd.passwd" -F "$dir/pureftpd.pdb" -m >/dev/null

# -E: no anonymous logins; -A: chroot everyone; -H: no reverse look-ups; -u 1: any non-root id;
# -f none: no syslog.
exec pure-ftpd -S "127.0.0.1,$port" -l "puredb:$dir/pureftpd.pdb" -E -A -H -u 1 -f none
