#!/usr/bin/env bash
# Runs a private ProFTPD on 127.0.0.1 in the foreground for tests:
#   proftpd.sh DIR PORT ftp|ftps [EXTRA_CONFIG_LINE...]
# DIR is a fresh folder owned by the caller; the server serves DIR/root as "/" to a virtual user
# kept in DIR's own password file and mapped to the same system test user as vsftpd.sh's. For ftps
# it speaks implicit TLS with a self-signed certificate for 127.0.0.1 only in DIR/cert.pem, which
# clients must trust explicitly; data connections must resume the control connection's TLS
# session. The server's log goes to DIR/proftpd.log. Needs root (the server chroots and changes to
# the test user's id).
# ProFTPD treats its control connection as a Telnet stream, as the protocol has it, which the
# other test servers do not. Debian's proftpd packages conflict with vsftpd's, so unless the
# machine has the server, its packages are unpacked (not installed) into <build>/test-tools on
# first use (TESSAPLUME_BUILD_DIR, default "build"); scripts/setup.sh installs their libraries.
# "proftpd.sh --install" only unpacks.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${TESSAPLUME_BUILD_DIR:-build}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
tools="$build_dir/test-tools"

if command -v proftpd >/dev/null 2>&1 && [ -f /usr/lib/proftpd/mod_tls.so ]; then
    server=proftpd
    modules=/usr/lib/proftpd
else
    unpacked="$tools/proftpd"
    server="$unpacked/usr/sbin/proftpd"
    modules="$unpacked/usr/lib/proftpd"
    if [ ! -x "$server" ] || [ ! -f "$modules/mod_tls.so" ]; then
        mkdir -p "$tools"
        # One installer at a time when several test processes start together.
        exec 9>"$tools/.install.lock"
        flock 9
        if [ ! -x "$server" ] || [ ! -f "$modules/mod_tls.so" ]; then
            download=$(mktemp -d "$tools/proftpd-download.XXXXXX")
            # The server and its TLS module. Package lists may be missing on a machine that had
            # nothing to install.
            (cd "$download" && { apt-get download proftpd-core proftpd-mod-crypto >&2 2>/dev/null \
                || { apt-get update -qq >&2 \
                    && apt-get download proftpd-core proftpd-mod-crypto >&2; }; })
            staging=$(mktemp -d "$tools/proftpd-staging.XXXXXX")
            for package in "$download"/*.deb; do
                dpkg-deb -x "$package" "$staging"
            done
            rm -rf "$unpacked"
            mv "$staging" "$unpacked"
            rm -rf "$download"
        fi
        flock -u 9
    fi
fi
[ "${1:-}" = "--install" ] && exit 0

dir=$1
port=$2
variant=$3
shift 3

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

uid=$(id -u "$user")
gid=$(id -g "$user")
# The server's own password file (ftpasswd's format: name, crypt(3) hash, uid, gid, gecos, home,
# shell) and group file; the machine's accounts and PAM are left out.
printf '%s:%s:%s:%s::%s:/bin/sh\n' "$user" "$(openssl passwd -6 "$password")" "$uid" "$gid" \
    "$dir/root" >"$dir/ftpd.passwd"
printf '%s:x:%s:\n' "$user" "$gid" >"$dir/ftpd.group"
chmod 0600 "$dir/ftpd.passwd" "$dir/ftpd.group"

conf=$dir/proftpd.conf
cat >"$conf" <<CONF
ServerType standalone
ServerName "tessaplume test server"
UseIPv6 off
DefaultAddress 127.0.0.1
SocketBindTight on
Port $port
User $user
Group $user
Umask 022
PidFile $dir/proftpd.pid
ScoreboardFile $dir/proftpd.scoreboard
DelayTable none
WtmpLog off
UseReverseDNS off
UseLastlog off
SystemLog $dir/proftpd.log
TransferLog none
AuthOrder mod_auth_file.c
AuthUserFile $dir/ftpd.passwd
AuthGroupFile $dir/ftpd.group
RequireValidShell off
DefaultRoot ~
AllowOverwrite on
MaxInstances 100
MaxLoginAttempts 100
ModulePath $modules
CONF

if [ "$variant" = ftps ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
        -addext "subjectAltName=IP:127.0.0.1" \
        -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1
    cat >>"$conf" <<CONF
LoadModule mod_tls.c
TLSEngine on
TLSOptions UseImplicitSSL
TLSRequired on
TLSProtocol TLSv1.2 TLSv1.3
TLSRSACertificateFile $dir/cert.pem
TLSRSACertificateKeyFile $dir/key.pem
TLSVerifyClient off
TLSLog $dir/tls.log
CONF
fi

for line in "$@"; do
    echo "$line" >>"$conf"
done

# -n: in the foreground; -q: no banner on the terminal.
exec "$server" -n -q -c "$conf"
