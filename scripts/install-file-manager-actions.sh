#!/bin/sh
# Adds "Open in Tessaplume" and "Add to Tessaplume" to the file managers of the current user
# (KDE's Dolphin and Konqueror, Nautilus, Nemo, Thunar), or removes them again.
# Usage: scripts/install-file-manager-actions.sh [--uninstall] [path of the helper program]
# Without a path it uses build/bin/tessaplume-file-manager-actions, else the one found on PATH.
# Files of the user's own are never replaced: an action file we did not write is left alone, and
# Thunar's uca.xml only gains our two actions (or loses them on --uninstall).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
integration="$here/FileManagerActions/integration"
[ -d "$integration" ] || integration="$here/share/tessaplume/file-manager-actions"
marker="co.quenby.Tessaplume file-manager action"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
kde_dir="$data/kio/servicemenus"
nautilus_dir="$data/nautilus/scripts"
nemo_dir="$data/nemo/actions"
uca="$config/Thunar/uca.xml"

# What this script made (folders, and Thunar's file when there was none), one path a line, so
# --uninstall takes away exactly that and nothing of the user's.
record="$data/tessaplume/file-manager-actions.created"
created=""

uninstall=false
if [ "${1:-}" = "--uninstall" ]; then
    uninstall=true
    shift
fi

# Makes folder $1 with its missing parents, noting each one it made, outermost first.
make_folder() {
    missing=""
    folder="$1"
    while [ ! -d "$folder" ]; do
        missing="$folder
$missing"
        folder=$(dirname "$folder")
    done
    mkdir -p "$1"
    created="$created$missing"
}

# Whether a file is ours: absent files count as ours, files without our marker do not.
ours() {
    [ ! -e "$1" ] || grep -q "$marker" "$1"
}

# Writes $2 to $1 through a temporary file, unless $1 is a file of the user's own.
place() {
    if ! ours "$1"; then
        echo "kept the user's own $1" >&2
        return 0
    fi
    make_folder "$(dirname "$1")"
    printf '%s\n' "$2" > "$1.tmp"
    chmod "$3" "$1.tmp"
    mv "$1.tmp" "$1"
}

remove_ours() {
    if [ -e "$1" ] && ours "$1"; then rm -f "$1"; fi
}

# Thunar keeps every custom action in one file: drop only the <action> blocks with our ids.
uca_without_ours() {
    awk '
        { text = text $0 "\n" }
        END {
            out = ""
            while ((start = index(text, "<action>")) > 0) {
                rest = substr(text, start)
                stop = index(rest, "</action>")
                if (stop == 0) break
                block = substr(rest, 1, stop + length("</action>") - 1)
                out = out substr(text, 1, start - 1)
                text = substr(rest, stop + length("</action>"))
                if (index(block, "<unique-id>co.quenby.Tessaplume.") == 0) out = out block
                else if (substr(text, 1, 1) == "\n") text = substr(text, 2)
            }
            printf "%s", out text
        }' "$1"
}

if $uninstall; then
    # The single service menu of earlier versions, then today's two.
    remove_ours "$kde_dir/co.quenby.Tessaplume.actions.desktop"
    remove_ours "$kde_dir/co.quenby.Tessaplume.open.desktop"
    remove_ours "$kde_dir/co.quenby.Tessaplume.add.desktop"
    remove_ours "$nautilus_dir/Open in Tessaplume"
    remove_ours "$nautilus_dir/Add to Tessaplume"
    remove_ours "$nemo_dir/co.quenby.Tessaplume.open.nemo_action"
    remove_ours "$nemo_dir/co.quenby.Tessaplume.add.nemo_action"
    if [ -f "$uca" ] && grep -q "<unique-id>co.quenby.Tessaplume." "$uca"; then
        uca_without_ours "$uca" > "$uca.tmp"
        mv "$uca.tmp" "$uca"
    fi
    made=""
    [ -f "$record" ] && made=$(cat "$record")
    rm -f "$record"
    # Innermost first; a folder that now holds anything of the user's stays.
    printf '%s\n' "$made" | sed -n '1!G;h;$p' | while IFS= read -r path; do
        [ -n "$path" ] || continue
        if [ "$path" = "$uca" ]; then
            # Thunar's file we made: gone once it lists no action of anyone's.
            if [ -f "$uca" ] && ! grep -q "<action>" "$uca"; then rm -f "$uca"; fi
        elif [ -d "$path" ]; then
            rmdir "$path" 2>/dev/null || true
        fi
    done
    echo "removed the Tessaplume file-manager actions"
    exit 0
fi

if [ $# -ge 1 ]; then
    binary="$1"
elif [ -x "$here/build/bin/tessaplume-file-manager-actions" ]; then
    binary="$here/build/bin/tessaplume-file-manager-actions"
else
    binary=$(command -v tessaplume-file-manager-actions || true)
fi
if [ -z "$binary" ] || [ ! -x "$binary" ]; then
    echo "tessaplume-file-manager-actions not found" >&2
    exit 1
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

# The program's path in each file's own quoting. Desktop entries and Nemo actions: inside double
# quotes \ " ` $ are escaped, then the key file's string escape doubles every backslash, and %
# is doubled for the field codes. Shell scripts and Thunar's command: single quotes (Thunar's
# command is then escaped for XML).
desktop_quoted="\"$(printf '%s' "$binary" | sed -e 's/\\/\\\\/g' -e 's/["`$]/\\&/g' \
    -e 's/\\/\\\\/g' -e 's/%/%%/g')\""
shell_quoted="'$(printf '%s' "$binary" | sed "s/'/'\\\\''/g")'"
xml_quoted=$(printf '%s' "$shell_quoted" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' \
    -e 's/>/\&gt;/g' -e 's/%/%%/g')

# $1 file, $2 the text that stands for the program, $3 its replacement.
with_program() {
    PROGRAM="$3" awk -v word="$2" '
        {
            at = index($0, word)
            if (at > 0) $0 = substr($0, 1, at - 1) ENVIRON["PROGRAM"] substr($0, at + length(word))
            print
        }' "$1"
}

remove_ours "$kde_dir/co.quenby.Tessaplume.actions.desktop"
for kind in open add; do
    place "$kde_dir/co.quenby.Tessaplume.$kind.desktop" \
        "$(with_program "$integration/kde/co.quenby.Tessaplume.$kind.desktop" \
            "Exec=tessaplume-file-manager-actions" "Exec=$desktop_quoted")" 755
done
for title in "Open in Tessaplume" "Add to Tessaplume"; do
    place "$nautilus_dir/$title" \
        "$(with_program "$integration/nautilus/$title" "exec tessaplume-file-manager-actions" \
            "exec $shell_quoted")" 755
done
for kind in open add; do
    place "$nemo_dir/co.quenby.Tessaplume.$kind.nemo_action" \
        "$(with_program "$integration/nemo/co.quenby.Tessaplume.$kind.nemo_action" \
            "Exec=tessaplume-file-manager-actions" "Exec=$desktop_quoted")" 644
done

snippet=$(with_program "$integration/thunar/uca-actions.xml" \
    "<command>tessaplume-file-manager-actions" "<command>$xml_quoted")
make_folder "$(dirname "$uca")"
if [ ! -e "$uca" ]; then
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<actions>\n%s\n</actions>\n' "$snippet" \
        > "$uca.tmp"
    mv "$uca.tmp" "$uca"
    created="$created$uca
"
elif grep -q "</actions>" "$uca"; then
    # Ours are dropped first, so a second run refreshes them instead of adding them again.
    uca_without_ours "$uca" > "$uca.tmp"
    SNIPPET="$snippet" awk '
        { text = text $0 "\n" }
        END {
            last = 0; rest = text
            while ((at = index(rest, "</actions>")) > 0) { last += at; rest = substr(rest, at + 1) }
            printf "%s%s\n%s", substr(text, 1, last - 1), ENVIRON["SNIPPET"], substr(text, last)
        }' "$uca.tmp" > "$uca.new"
    mv "$uca.new" "$uca"
    rm -f "$uca.tmp"
else
    echo "$uca is not a list of actions; add these to it by hand:" >&2
    printf '%s\n' "$snippet" >&2
fi
# A second run adds what it made to what the first one made.
make_folder "$(dirname "$record")"
if [ -n "$created" ]; then
    { [ -f "$record" ] && cat "$record"; printf '%s' "$created"; } | awk 'NF && !seen[$0]++' \
        > "$record.tmp"
    mv "$record.tmp" "$record"
fi
echo "installed the Tessaplume file-manager actions for $binary"
