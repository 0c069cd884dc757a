#!/usr/bin/env bash
# What `cmake --install` gives a desktop, as a package would lay it out: the install runs into a
# DESTDIR under /usr, and the files a desktop and its software centre read are checked there with
# their own validators. Arguments: cmake, the build folder.
set -u
cmake=${1:?cmake}
build=${2:?build folder}
root=$(mktemp -d "${TMPDIR:-/tmp}/dovrane-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr --strip >"$root.log" 2>&1; then
    cat "$root.log"; rm -f "$root.log"; exit 1
fi
rm -f "$root.log"
usr=$root/usr
desktop=share/applications/com.brenwick.dovrane.desktop
metainfo=share/metainfo/com.brenwick.dovrane.metainfo.xml
for f in bin/dovrane "$desktop" share/icons/hicolor/scalable/apps/dovrane.svg "$metainfo" \
         share/man/man1/dovrane.1 share/doc/dovrane/README.md share/doc/dovrane/Dovrane64.ini.example; do
    [ -f "$usr/$f" ] || fail "not installed: /usr/$f"
done
[ $status -eq 0 ] || exit $status

# The debug information stays in the build; the installed program carries none.
[ -x "$usr/bin/dovrane" ] || fail "the installed program cannot be run"
debug=$(readelf -S -W "$usr/bin/dovrane" | grep -oE '\.debug_[a-z_]+' | sort -u | tr '\n' ' ')
[ -z "$debug" ] || fail "the installed program keeps its debug information: $debug"

desktop-file-validate "$usr/$desktop" || fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Exec=dovrane' "$usr/$desktop" || fail "the desktop entry does not start the installed program"
grep -qx 'Icon=dovrane' "$usr/$desktop" || fail "the desktop entry does not name the installed icon"
appstreamcli validate --no-net "$usr/$metainfo" || fail "appstreamcli refuses the metainfo file"
# The tree as a software centre reads it: the metainfo file named after its id, and the desktop
# entry it launches installed beside it.
appstreamcli validate-tree --no-net "$root" >/dev/null \
    || { appstreamcli validate-tree --no-net "$root"; fail "appstreamcli refuses the installed tree"; }

# The manual page renders without a warning.
warnings=$(groff -man -ww -z -Tutf8 "$usr/share/man/man1/dovrane.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"
exit $status
