#!/bin/sh
# Installs the build both ways and packages it. The portable component must make a complete
# portable reader whose desktop entry follows the folder when it moves; the system install must
# lay out bin and share as a distribution does, and the package must hold it.
# Arguments: the cmake program, the cpack program, the build folder, the source's resources
# folder.
# shellcheck disable=SC2016 # single-quoted dollar signs are literal parts of folder names
set -eu
cmake=$1
cpack=$2
build=$3
resources=$4

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT INT TERM
# The entries name the folder as the script finds it, with symbolic links resolved.
work=$(cd -- "$work" && pwd -P)
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The width and height a PNG file declares, as WxH; nothing when it is no PNG.
png_size() {
    od -An -tu1 -N24 -- "$1" | tr -s ' \n' '  ' | awk '
        $1 == 137 && $2 == 80 && $3 == 78 && $4 == 71 && $13 == 73 && $14 == 72 {
            printf "%dx%d", (($17 * 256 + $18) * 256 + $19) * 256 + $20,
                            (($21 * 256 + $22) * 256 + $23) * 256 + $24
        }'
}

# A key's value from the entry $1, with the string rule's escaped backslashes undone.
value_of() {
    sed -n "s/^$2=//p" -- "$1" | head -n 1 | sed 's/\\\\/\\/g'
}

# The entry in $1 must start the reader in folder $2 with the Exec line $3.
check_entry() {
    [ -f "$1" ] || {
        fail "no desktop entry at $1"
        return
    }
    [ "$(grep -v '^#' -- "$1" | sed -n '/./{p;q;}')" = "[Desktop Entry]" ] ||
        fail "$1 does not open with [Desktop Entry]"
    [ "$(value_of "$1" Type)" = Application ] || fail "$1: Type is not Application"
    [ "$(value_of "$1" Name)" = "KavrinTXT小说阅读器" ] || fail "$1: Name is not the title"
    [ "$(grep '^Exec=' -- "$1")" = "$3" ] || fail "$1: $(grep '^Exec=' -- "$1") is not $3"
    [ "$(value_of "$1" Icon)" = "$2/kavrintxt.png" ] || fail "$1: Icon is not in $2"
    [ -f "$(value_of "$1" Icon)" ] || fail "$1: the Icon file is missing"
    [ "$(value_of "$1" Path)" = "$2" ] || fail "$1: Path is not $2"
    # Listed under "Open with" for text files, and matched to the window by its class.
    [ "$(value_of "$1" MimeType)" = "text/plain;" ] || fail "$1: MimeType is not text/plain;"
    [ "$(value_of "$1" StartupWMClass)" = kavrintxt ] || fail "$1: StartupWMClass is not kavrintxt"
    desktop-file-validate "$1" || fail "desktop-file-validate rejects $1"
}

# Blanks and brackets in the folder's name must survive into the entry.
folder="$work/Kavrin Reader (portable)"
"$cmake" --install "$build" --component portable --prefix "$folder" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
}

[ -x "$folder/kavrintxt" ] || fail "no executable kavrintxt"
[ -x "$folder/install-desktop-entry" ] || fail "no executable install-desktop-entry"
[ -f "$folder/share/kavrintxt/kavrintxt.desktop.in" ] || fail "no desktop entry template"
cmp -s -- "$resources/About.txt" "$folder/About.txt" || fail "About.txt differs or is missing"
# It fills two pages of the default 6000 characters, a line end counting as two.
about_length=$(($(LC_ALL=C.UTF-8 wc -m <"$folder/About.txt") + $(wc -l <"$folder/About.txt")))
[ "$about_length" -gt 6000 ] || fail "About.txt holds only $about_length characters"
for picture in "$resources"/BGImage/*.jpg; do
    name=$(basename -- "$picture")
    cmp -s -- "$picture" "$folder/BGImage/$name" || fail "BGImage/$name differs or is missing"
done

[ "$(png_size "$folder/kavrintxt.png")" = 256x256 ] || fail "kavrintxt.png is not 256x256"
for size in 16 24 32 48 64 128 256; do
    icon="$folder/share/icons/hicolor/${size}x$size/apps/kavrintxt.png"
    [ "$(png_size "$icon")" = "${size}x$size" ] || fail "$icon is not a ${size}x$size PNG"
done

check_entry "$folder/share/applications/kavrintxt.desktop" "$folder" \
    "Exec=\"$folder/kavrintxt\" %f"

XDG_DATA_HOME="$work/data" "$folder/install-desktop-entry" >/dev/null ||
    fail "install-desktop-entry failed with XDG_DATA_HOME set"
check_entry "$work/data/applications/kavrintxt.desktop" "$folder" "Exec=\"$folder/kavrintxt\" %f"

# After a move the entry names the new place. Inside the quoted Exec argument the shell's
# specials are escaped and each escape doubled by the string rule.
moved="$work/"'m $H "x" \y `z`'
mv -- "$folder" "$moved"
mkdir -p "$work/home"
(cd "$work" && HOME="$work/home" XDG_DATA_HOME=relative "$moved/install-desktop-entry") \
    >/dev/null || fail "install-desktop-entry failed after the move"
entry="$work/home/.local/share/applications/kavrintxt.desktop"
check_entry "$entry" "$moved" 'Exec="'"$work"'/m \\$H \\"x\\" \\\\y \\`z\\`/kavrintxt" %f'
check_entry "$moved/share/applications/kavrintxt.desktop" "$moved" \
    'Exec="'"$work"'/m \\$H \\"x\\" \\\\y \\`z\\`/kavrintxt" %f'
[ ! -e "$work/relative" ] || fail "a relative XDG_DATA_HOME was used"

# A desktop launcher must start the folder's own program there; a stand-in records how.
{
    printf '#!/bin/sh\nprintf "%%s|%%s" "$0" "$(pwd)" >"$RECORD"\n' >"$moved/kavrintxt"
    RECORD="$work/launched" gio launch "$entry" || fail "gio cannot launch $entry"
    tries=0
    while [ ! -s "$work/launched" ] && [ "$tries" -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ "$(cat -- "$work/launched" 2>/dev/null)" = "$moved/kavrintxt|$moved" ] ||
        fail "the launched entry did not start $moved/kavrintxt in its folder"
}

# A percent sign is doubled so that it starts no field code.
percent="$work/100%"
mv -- "$moved" "$percent"
XDG_DATA_HOME="$work/data" "$percent/install-desktop-entry" >/dev/null ||
    fail "install-desktop-entry failed in $percent"
check_entry "$work/data/applications/kavrintxt.desktop" "$percent" \
    'Exec="'"$work"'/100%%/kavrintxt" %f'

# A file standing where the applications folder must be: the script fails and says so.
: >"$work/blocked"
if XDG_DATA_HOME="$work/blocked" "$percent/install-desktop-entry" >/dev/null 2>"$work/error.log"; then
    fail "install-desktop-entry reported success without an applications folder"
fi
[ -s "$work/error.log" ] || fail "install-desktop-entry failed without a message"

# The system install, staged as a packager stages it.
stage="$work/stage"
system="$stage/usr"
DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr >"$work/system.log" 2>&1 || {
    cat "$work/system.log" >&2
    fail "the system install failed"
}
[ -x "$system/bin/kavrintxt" ] || fail "no executable bin/kavrintxt"
[ "$(ls -- "$system")" = "bin
share" ] || fail "the prefix holds more than bin and share: $(ls -- "$system" | tr '\n' ' ')"
cmp -s -- "$resources/About.txt" "$system/share/kavrintxt/About.txt" ||
    fail "share/kavrintxt/About.txt differs or is missing"
for picture in "$resources"/BGImage/*.jpg; do
    name=$(basename -- "$picture")
    cmp -s -- "$picture" "$system/share/kavrintxt/BGImage/$name" ||
        fail "share/kavrintxt/BGImage/$name differs or is missing"
done
for size in 16 24 32 48 64 128 256; do
    icon="$system/share/icons/hicolor/${size}x$size/apps/kavrintxt.png"
    [ "$(png_size "$icon")" = "${size}x$size" ] || fail "$icon is not a ${size}x$size PNG"
done
entry="$system/share/applications/kavrintxt.desktop"
if [ -f "$entry" ]; then
    [ "$(grep '^Exec=' -- "$entry")" = "Exec=kavrintxt %f" ] || fail "$entry: Exec is not kavrintxt %f"
    [ "$(value_of "$entry" Icon)" = kavrintxt ] || fail "$entry: Icon is not kavrintxt"
    ! grep -q '^Path=' -- "$entry" || fail "$entry names a folder"
    [ "$(value_of "$entry" Name)" = "KavrinTXT小说阅读器" ] || fail "$entry: Name is not the title"
    [ "$(value_of "$entry" 'Name\[en\]')" = "KavrinTXT Novel Reader" ] ||
        fail "$entry: no English name"
    [ "$(value_of "$entry" MimeType)" = "text/plain;" ] || fail "$entry: MimeType is not text/plain;"
    [ "$(value_of "$entry" StartupWMClass)" = kavrintxt ] ||
        fail "$entry: StartupWMClass is not kavrintxt"
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
else
    fail "no desktop entry at $entry"
fi
metainfo="$system/share/metainfo/kavrintxt.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 || {
    cat "$work/metainfo.log" >&2
    fail "appstreamcli rejects $metainfo"
}
grep -q '<launchable type="desktop-id">kavrintxt.desktop</launchable>' -- "$metainfo" ||
    fail "$metainfo does not launch kavrintxt.desktop"
manual="$system/share/man/man1/kavrintxt.1"
[ -z "$(groff -man -ww -z -- "$manual" 2>&1)" ] || fail "groff warns about $manual"
MANWIDTH=80 man -l -- "$manual" 2>/dev/null | grep -q -- '--version' ||
    fail "$manual does not tell --version"
if grep -rlF -- "$stage" "$system" >/dev/null; then
    fail "the system install names its staging folder"
fi

# The package holds the system install and depends on the libraries the program links.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/package.log" 2>&1 || {
    cat "$work/package.log" >&2
    fail "cpack -G DEB failed"
}
set -- "$work"/package/kavrintxt_*.deb
if [ $# -eq 1 ] && [ -f "$1" ]; then
    contents=$(dpkg-deb -c "$1" | awk '{print $6}')
    for path in usr/bin/kavrintxt usr/share/applications/kavrintxt.desktop \
        usr/share/metainfo/kavrintxt.metainfo.xml usr/share/man/man1/kavrintxt.1 \
        usr/share/icons/hicolor/256x256/apps/kavrintxt.png usr/share/kavrintxt/About.txt \
        usr/share/kavrintxt/BGImage/sky.jpg; do
        printf '%s\n' "$contents" | grep -qx -- "./$path" || fail "the package lacks $path"
    done
    depends=$(dpkg-deb -f "$1" Depends)
    for library in libqt6core6 libqt6webenginewidgets6 libuchardet0 libopencc1.1 qt6-qpa-plugins; do
        case ", $depends," in
        *", $library "* | *", $library,"*) ;;
        *) fail "the package does not depend on $library: $depends" ;;
        esac
    done
else
    fail "cpack made no single kavrintxt_*.deb"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: the portable and the system install are complete, and the package holds the latter"
