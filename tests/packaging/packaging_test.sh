#!/bin/sh
# Installs the build into a staging folder as a distribution would
# (prefix /usr), builds the Debian package, and checks both: the program, the
# udev rule for the build's identifiers, a valid desktop entry whose icon
# exists at every size, the package's fields and maintainer scripts, and no
# file beyond these.
# usage: packaging_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR WORKDIR VENDOR_ID PRODUCT_ID
set -eu

# --maintscripts WORKDIR VHEX PHEX: run the unpacked postinst against the
# fake udevadm and check what it told it.
if [ "$1" = --maintscripts ]; then
    work=$2 vhex=$3 phex=$4
    for step in "postinst configure" "postinst abort-upgrade"; do
        set -- $step
        [ -x "$work/control/$1" ] || { echo "FAIL: $1 missing or not executable"; exit 1; }
        rm -f "$work/udevadm.log"
        PATH="$work/fakebin:$PATH" "$work/control/$1" "$2" || { echo "FAIL: $step failed"; exit 1; }
        if [ "$2" != configure ] || [ ! -d /run/udev ]; then
            [ ! -e "$work/udevadm.log" ] || { echo "FAIL: $step ran udevadm: $(cat "$work/udevadm.log")"; exit 1; }
        else
            printf '%s\n' "control --reload-rules" \
                "trigger --action=change --subsystem-match=usb --attr-match=idVendor=$vhex --attr-match=idProduct=$phex" \
                | diff -u - "$work/udevadm.log" || { echo "FAIL: $step told udev the wrong things"; exit 1; }
        fi
        echo "$step with udev $([ -d /run/udev ] && echo running || echo absent): ok"
    done
    exit 0
fi

cmake=$1 cpack=$2 build=$3 src=$4 work=$5 vid=$6 pid=$7

fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
dest=$work/dest

# Every file a package of the panel may hold, and nothing else.
cat > "$work/expected" <<LIST
usr/bin/mox-tessor-panel
usr/lib/udev/rules.d/70-mox-tessor.rules
usr/share/applications/mox-tessor-panel.desktop
usr/share/icons/hicolor/128x128/apps/mox-tessor-panel.png
usr/share/icons/hicolor/16x16/apps/mox-tessor-panel.png
usr/share/icons/hicolor/24x24/apps/mox-tessor-panel.png
usr/share/icons/hicolor/256x256/apps/mox-tessor-panel.png
usr/share/icons/hicolor/32x32/apps/mox-tessor-panel.png
usr/share/icons/hicolor/48x48/apps/mox-tessor-panel.png
usr/share/icons/hicolor/64x64/apps/mox-tessor-panel.png
LIST

# --- cmake --install into a staging folder ---------------------------------
DESTDIR=$dest "$cmake" --install "$build" --prefix /usr > "$work/install.log" || fail "cmake --install"
(cd "$dest" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) > "$work/installed"
diff -u "$work/expected" "$work/installed" || fail "installed files differ from the list"

[ -x "$dest/usr/bin/mox-tessor-panel" ] || fail "program not executable"

# The rule names the build's identifiers as udev reads them: four lower-case
# hex digits without 0x.
vhex=$(printf '%04x' "$((vid))") phex=$(printf '%04x' "$((pid))")
rule=$dest/usr/lib/udev/rules.d/70-mox-tessor.rules
grep -qx "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"$vhex\", ATTR{idProduct}==\"$phex\", TAG+=\"uaccess\"" "$rule" \
    || fail "udev rule does not match $vhex:$phex: $(grep -v '^#' "$rule")"

entry=$dest/usr/share/applications/mox-tessor-panel.desktop
desktop-file-validate "$entry" || fail "desktop entry not valid"
grep -qx 'Exec=mox-tessor-panel' "$entry" || fail "desktop entry does not start mox-tessor-panel"
grep -q '^Categories=.*Audio;' "$entry" || fail "desktop entry not in the audio menu"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] || fail "desktop entry names no icon"
n=0
for f in "$dest"/usr/share/icons/hicolor/*/apps/"$icon".png; do
    [ -f "$f" ] || fail "icon $icon not installed"
    size=$(basename "$(dirname "$(dirname "$f")")")
    got=$(identify -format '%wx%h' "$f") || fail "$f is no picture"
    [ "$got" = "$size" ] || fail "$f is $got, not $size"
    n=$((n + 1))
done
[ $n -eq 7 ] || fail "icon $icon at $n sizes, not 7"

# --- the Debian package -----------------------------------------------------
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
set -- "$work"/deb/mox-tessor-panel_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "no single package in $work/deb: $*"
deb=$1

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mox-tessor-panel ] || fail "Package is '$(field Package)'"
# The package carries the version the panel shows on its Interface page.
shown=$(sed -n 's/.*SOFTWARE_VERSION = QStringLiteral("\([^ "]*\).*/\1/p' "$src/store/defines.h")
[ -n "$shown" ] && [ "$(field Version)" = "$shown" ] || fail "Version '$(field Version)', panel shows '$shown'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 libqt5multimedia5 libusb-1.0-0; do
    echo "$depends" | tr ',|' '\n\n' | grep -q "^ *$lib " || fail "Depends lacks $lib: $depends"
done

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort > "$work/packaged"
diff -u "$work/expected" "$work/packaged" || fail "packaged files differ from the list"
mkdir "$work/pkg"
dpkg-deb -x "$deb" "$work/pkg"
cmp "$work/pkg/usr/lib/udev/rules.d/70-mox-tessor.rules" "$rule" || fail "packaged udev rule differs"
cmp "$work/pkg/usr/share/applications/mox-tessor-panel.desktop" "$entry" || fail "packaged desktop entry differs"

# The package's one maintainer script tells udev only where it runs, and
# never fails the install, even when udevadm does. Where private mount namespaces
# are allowed, both cases are tried with a /run of their own; elsewhere the
# machine's own case.
dpkg-deb -e "$deb" "$work/control"
[ "$(ls "$work/control" | tr '\n' ' ')" = "control md5sums postinst " ] \
    || fail "control files: $(ls "$work/control" | tr '\n' ' ')"
mkdir "$work/fakebin"
printf '#!/bin/sh\necho "$*" >> "%s"\nexit 1\n' "$work/udevadm.log" > "$work/fakebin/udevadm"
chmod +x "$work/fakebin/udevadm"
if unshare -m sh -c 'mount -t tmpfs none /run' 2>/dev/null; then
    for udev in absent running; do
        unshare -m sh -c 'mount -t tmpfs none /run && { [ "$1" = absent ] || mkdir /run/udev; } && shift && exec sh "$@"' \
            sh "$udev" "$0" --maintscripts "$work" "$vhex" "$phex" || exit 1
    done
else
    sh "$0" --maintscripts "$work" "$vhex" "$phex" || exit 1
fi
echo OK
