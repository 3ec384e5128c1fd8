#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tessaplume needs.
# Idempotent: installs only what is missing, and refreshes the package lists once, only then.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-tools-dev qt6-l10n-tools
    qt6-image-formats-plugins qt6-pdf-dev qt6-multimedia-dev qt6-svg-dev libgl-dev
    # Icons for desktops that set no icon theme.
    adwaita-icon-theme
    qtkeychain-qt6-dev libplist-dev libssh-dev libcurl4-openssl-dev libarchive-dev
    libheif-dev libglib2.0-dev
    # GLib's own check of the thumbnails the app writes to the shared cache (gio info).
    libglib2.0-bin
    # Audio tags for the inspector and the properties.
    libtag1-dev
    # File system labels of disks that no device manager names (loaded on first use); the
    # label tests make a small ext2 image with mke2fs.
    libblkid-dev e2fsprogs
    # QtMultimedia plays through GStreamer on Debian: the base plugins (playback pipeline, WAV,
    # Ogg/Vorbis, Theora, ALSA output), the good ones (MP4/QuickTime and Matroska demuxers, FLAC,
    # MP3 parsing, PulseAudio output) and libav (H.264, HEVC, AAC, MP3 and the other codecs).
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    libgtest-dev libgmock-dev libbenchmark-dev
    # Reference tools the preview, name-search and FTP benchmarks run beside their own figures.
    poppler-utils libgdk-pixbuf2.0-bin fd-find lftp
    # The responsiveness benchmark mounts a FUSE file system that stops answering.
    fuse3 python3-fusepy
    clang libclang-rt-14-dev
    xvfb xauth
    # desktop-file-validate checks the desktop entries and file-manager actions in the tests;
    # xdg-open and xdg-email are the launchers those tests start them with.
    desktop-file-utils xdg-utils
    # The archive tests expand the app's archives with Info-ZIP's unzip too.
    unzip
    # Real peers of the remote-client tests, started on loopback by the tests themselves.
    openssh-server openssh-client vsftpd openssl dbus gnome-keyring
    # A second SFTP server (Go's SFTP library, which answers reads short), for the SFTP tests.
    rclone
    # Libraries of the second and third FTP servers (Pure-FTPd, ProFTPD with its TLS module),
    # which the tests unpack from their packages (Debian's FTP servers conflict with each other,
    # so they are never installed).
    libsodium23 libcap2 libpam0g
    libacl1 libcrypt1 libhiredis0.14 libidn2-0 libmemcached11 libmemcachedutil2 libncursesw6
    libpcre2-8-0 libpcre2-posix3 libssl3 libtinfo6 zlib1g
)
# The S3 emulator is an npm package; use the machine's Node.js when it has one.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
