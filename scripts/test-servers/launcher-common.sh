# shellcheck shell=bash
# Sourced by the test servers' launchers: where the servers the machine lacks are unpacked
# (<build>/test-tools, TESSAPLUME_BUILD_DIR, default "build"), the system test account they all
# share, the folder they serve and their certificates.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${TESSAPLUME_BUILD_DIR:-build}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
tools="$build_dir/test-tools"

user=${TESSAPLUME_FTP_USER:-tpftptest}
password=${TESSAPLUME_FTP_PASSWORD:-tp-ftp-secret}

# unpack_packages FOLDER CHECK PACKAGE...: unless the command CHECK succeeds, downloads the Debian
# PACKAGEs and unpacks them (not installs) together into FOLDER, which appears whole or not at all.
unpack_packages() {
    local folder=$1 check=$2
    shift 2
    "$check" && return 0
    mkdir -p "$tools"
    # One installer at a time when several test processes start together.
    exec 9>"$tools/.install.lock"
    flock 9
    if ! "$check"; then
        local name download staging package
        name=$(basename "$folder")
        download=$(mktemp -d "$tools/$name-download.XXXXXX")
        # Package lists may be missing on a machine that had nothing to install.
        (cd "$download" && { apt-get download "$@" >&2 2>/dev/null \
            || { apt-get update -qq >&2 && apt-get download "$@" >&2; }; })
        staging=$(mktemp -d "$tools/$name-staging.XXXXXX")
        for package in "$download"/*.deb; do
            dpkg-deb -x "$package" "$staging"
        done
        rm -rf "$folder"
        mv "$staging" "$folder"
        rm -rf "$download"
    fi
    flock -u 9
}

# make_test_user [--with-password]: creates the system test account once, however many runs start
# together; with --with-password it also gets the test password, for servers that log system
# accounts in.
make_test_user() {
    (
        flock 9
        if ! id "$user" >/dev/null 2>&1; then
            useradd --no-create-home --home-dir /tmp --shell /bin/bash "$user"
        fi
        if [ "${1:-}" = --with-password ]; then
            usermod --home /tmp "$user" 2>/dev/null || true
            echo "$user:$password" | chpasswd
        fi
    ) 9>/tmp/tessaplume-vsftpd-user.lock
}

# make_served_root DIR: DIR/root, the tree served as "/", owned by the test account.
make_served_root() {
    mkdir -p "$1/root"
    chown "$user" "$1/root"
    chmod 0755 "$1" "$1/root"
}

# make_certificate DIR: a self-signed certificate for 127.0.0.1 only in DIR/cert.pem and its key in
# DIR/key.pem; a server started again in DIR keeps the one it had, as a real server does.
make_certificate() {
    [ -s "$1/cert.pem" ] || openssl req -x509 -newkey rsa:2048 -nodes -days 2 \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
        -keyout "$1/key.pem" -out "$1/cert.pem" >/dev/null 2>&1
}
