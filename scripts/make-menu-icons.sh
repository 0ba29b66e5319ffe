#!/usr/bin/env bash
# Builds the menu icons in menu/Images/ from the Tango icon theme (public domain).
#
# Each <Name>.ico holds four 32-bit images with alpha: 16, 24, 32 and 48 px.
# The theme's hand-drawn PNGs are used where it has that size; the rest is
# rendered from its scalable SVG.
#
# Needs these Debian packages:
#   apt-get install tango-icon-theme icoutils librsvg2-bin
#
# Run it by hand after changing the table below, then commit the .ico files.
# The output is committed so the build needs neither the theme nor this script.
# Running it again on the same theme gives byte-identical files.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/menu/Images"
theme=${TANGO_DIR:-/usr/share/icons/Tango}
sizes=(16 24 32 48)

die() {
    echo "make-menu-icons: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null 2>&1 ||
        die "'$1' not found; install it with: apt-get install $2"
}

need icotool icoutils
need rsvg-convert librsvg2-bin
[ -d "$theme/scalable" ] ||
    die "Tango theme not found in $theme; install it with: apt-get install tango-icon-theme"

# Menu icon name, then the Tango picture as <folder>/<name> without extension.
# Names must match what the menu code loads, case included.
icons='
AddNewItem          actions/list-add
AddExistingItem     mimetypes/text-x-generic
OpenSolution        status/folder-open
CloseSolution       places/folder
Save                actions/document-save
SaveAll             devices/media-floppy
PageSetup           actions/document-properties
Print               actions/document-print
NewProject          actions/folder-new
NewFile             actions/document-new
BlankSolution       mimetypes/text-x-generic-template
OpenProject         mimetypes/package-x-generic
OpenProjectFromWeb  apps/internet-web-browser
OpenFile            actions/document-open

Undo                actions/edit-undo
Redo                actions/edit-redo
Cut                 actions/edit-cut
Copy                actions/edit-copy
Paste               actions/edit-paste
Delete              actions/edit-delete
Find                actions/edit-find
Replace             actions/edit-find-replace
FindInFiles         places/folder-saved-search
ReplaceInFiles      apps/accessories-text-editor
FindSymbol          apps/accessories-character-map

Code                mimetypes/text-x-script
Designer            categories/applications-graphics
ViewOpen            actions/window-new
FullScreen          actions/view-fullscreen

Start               actions/media-playback-start
StartNoDebug        actions/media-seek-forward
Processes           apps/utilities-system-monitor
Exceptions          status/dialog-warning
BreakPoints         actions/media-record
Inmediate           apps/utilities-terminal

DynamicHelp         status/dialog-information
Contents            apps/help-browser
Index               mimetypes/x-office-address-book
Search              actions/system-search
'

# Prints "WIDTHxHEIGHT" from a PNG header, which holds both as big-endian
# 32-bit numbers at byte 16.
png_size() {
    local b
    read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
    [ "${#b[@]}" -eq 8 ] || return 1
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

declare -A seen=()
count=0
while read -r name pic; do
    [ -n "$name" ] || continue
    [ -n "${pic:-}" ] || die "no picture given for $name"
    [ -z "${seen[$name]:-}" ] || die "$name is listed twice"
    seen[$name]=1

    svg="$theme/scalable/$pic.svg"
    parts=()
    for s in "${sizes[@]}"; do
        png="$theme/${s}x${s}/$pic.png"
        # Prefer the theme's own pixel-tuned drawing; render only what is missing
        # or not exactly the wanted size.
        if [ -f "$png" ] && [ "$(png_size "$png")" = "${s}x${s}" ]; then
            parts+=("$png")
            continue
        fi
        [ -f "$svg" ] || die "$name: $pic has no ${s}px PNG and no SVG in $theme"
        part="$tmp/$name-$s.png"
        rsvg-convert -w "$s" -h "$s" -o "$part" "$svg"
        [ "$(png_size "$part")" = "${s}x${s}" ] || die "$name: rendering $svg at ${s}px failed"
        parts+=("$part")
    done

    ico="$tmp/$name.ico"
    # BMP entries, not embedded PNG: every .ico reader takes those.
    icotool -c -b 32 -o "$ico" "${parts[@]}"

    got=$(icotool -l "$ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32 .*/\1x\2/p' | tr '\n' ' ')
    [ "$got" = "16x16 24x24 32x32 48x48 " ] || die "$name: unexpected images in icon: $got"

    if cmp -s "$ico" "$out/$name.ico"; then
        echo "unchanged $name.ico"
    else
        cp "$ico" "$out/$name.ico"
        echo "wrote     $name.ico ($pic)"
    fi
    count=$((count + 1))
done <<<"$icons"

echo "$count icons in $out"
