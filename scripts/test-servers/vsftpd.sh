#!/usr/bin/env bash
# Runs a private vsftpd on 127.0.0.1 in the foreground for tests and benchmarks.
#   vsftpd.sh DIR PORT ftp|ftps [EXTRA_CONFIG_LINE...]
# DIR is a fresh folder owned by the caller; the server serves DIR/root as "/" to the test user
# (made once, shared by every run). For ftps it writes a self-signed certificate for 127.0.0.1 only
# to DIR/cert.pem (kept when the server starts again in DIR), which clients must trust
# explicitly; data connections must resume the control connection's TLS session, as vsftpd
# requires by default. The protocol log goes to DIR/vsftpd.log. Needs root (vsftpd logs local
# users in through PAM).
set -euo pipefail
# shellcheck source=scripts/test-servers/launcher-common.sh
. "$(dirname "$0")/launcher-common.sh"

dir=$1
port=$2
variant=$3
shift 3

make_test_user --with-password
make_served_root "$dir"
mkdir -p "$dir/empty"
chmod 0555 "$dir/empty"

conf=$dir/vsftpd.conf
cat >"$conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
chroot_local_user=YES
allow_writeable_chroot=YES
local_root=$dir/root
secure_chroot_dir=$dir/empty
pam_service_name=vsftpd
userlist_enable=NO
pasv_enable=YES
connect_from_port_20=NO
isolate=NO
isolate_network=NO
seccomp_sandbox=NO
delay_failed_login=0
max_per_ip=0
max_clients=0
syslog_enable=NO
xferlog_enable=YES
xferlog_std_format=NO
log_ftp_protocol=YES
vsftpd_log_file=$dir/vsftpd.log
CONF

if [ "$variant" = ftps ]; then
    make_certificate "$dir"
    cat >>"$conf" <<CONF
ssl_enable=YES
implicit_ssl=YES
rsa_cert_file=$dir/cert.pem
rsa_private_key_file=$dir/key.pem
force_local_data_ssl=YES
force_local_logins_ssl=YES
ssl_tlsv1=YES
ssl_sslv2=NO
ssl_sslv3=NO
# The protocol log also tells how each TLS connection began and ended (resumed or not, whether
# the client's close_notify arrived): what a failed transfer needs to be understood.
debug_ssl=YES
CONF
fi

for line in "$@"; do
    echo "$line" >>"$conf"
done

exec vsftpd "$conf"
