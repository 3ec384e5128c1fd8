#!/bin/sh
# Installs the desktop entry for the current user and makes Tessaplume the handler of
# "tessaplume:" URLs. The entry is named after the app's desktop file name, so windows and the
# entry are matched. Usage: scripts/install-desktop-entry.sh [path of the tessaplume binary]
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
source_entry="$here/packaging/linux/tessaplume.desktop"
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry_name="co.quenby.Tessaplume.desktop"
target="$applications/$entry_name"

if [ $# -ge 1 ]; then
    binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    [ -x "$binary" ] || { echo "not an executable: $binary" >&2; exit 1; }
    # The Exec line must start the app from every launcher, and xdg-open's generic mode takes its
    # first word as it stands: no quotes, no escapes. So the path goes in unquoted, and a path
    # that would need quoting is refused rather than written in a form some launchers misread.
    case "$binary" in
        *[!A-Za-z0-9/._+-]*)
            echo "the path $binary holds characters a desktop entry cannot carry for every" \
                "launcher; install the binary under a plain path (letters, digits, / . _ + -)" \
                "or pass a link that has one" >&2
            exit 1 ;;
    esac
    mkdir -p "$applications"
    EXEC_LINE="Exec=$binary %U" TRY_LINE="TryExec=$binary" awk '
        /^Exec=/ { print ENVIRON["EXEC_LINE"]; next }
        /^TryExec=/ { print ENVIRON["TRY_LINE"]; next }
        { print }' "$source_entry" > "$target.tmp"
else
    mkdir -p "$applications"
    cp "$source_entry" "$target.tmp"
fi
mv "$target.tmp" "$target"

if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$applications" || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
    xdg-mime default "$entry_name" x-scheme-handler/tessaplume
else
    echo "xdg-mime not found: set the handler of x-scheme-handler/tessaplume by hand" >&2
fi
echo "installed $target"
