#!/usr/bin/env bash
# What `cmake --install` gives a desktop, as a package would lay it out: the install runs into a
# DESTDIR under /usr, and the files a desktop and its software centre read are checked there with
# their own validators. Arguments: cmake, the build folder, the project's version.
set -u
cmake=${1:?cmake}
build=${2:?build folder}
version=${3:?project version}
root=$(mktemp -d "${TMPDIR:-/tmp}/dovrane-install.XXXXXX")
pids=()
cleanup() {
    local i
    # The program first, then its X server.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done
    rm -rf "$root"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

if ! DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$root.log" 2>&1; then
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

# The debug information and the symbol table stay in the build; the installed program carries
# neither, without --strip. A build without debug information still has its symbol table, so the
# check holds for every build type.
[ -x "$usr/bin/dovrane" ] || fail "the installed program cannot be run"
debug=$(readelf -S -W "$usr/bin/dovrane" | grep -oE '\.(debug_[a-z_]+|symtab)' | sort -u | tr '\n' ' ')
[ -z "$debug" ] || fail "the installed program keeps its debug information: $debug"

desktop-file-validate "$usr/$desktop" || fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Exec=dovrane' "$usr/$desktop" || fail "the desktop entry does not start the installed program"
grep -qx 'Icon=dovrane' "$usr/$desktop" || fail "the desktop entry does not name the installed icon"
appstreamcli validate --no-net "$usr/$metainfo" || fail "appstreamcli refuses the metainfo file"
# The newest release a software centre shows is the version the program is built as.
release=$(grep -oE '<release version="[^"]*"' "$usr/$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the project's version $version"
# The tree as a software centre reads it: the metainfo file named after its id, and the desktop
# entry it launches installed beside it.
appstreamcli validate-tree --no-net "$root" >/dev/null \
    || { appstreamcli validate-tree --no-net "$root"; fail "appstreamcli refuses the installed tree"; }

# The manual page names the version it describes in its header (.TH title section date source), as
# the metainfo does.
th_source=$(sed -n '1s/^\.TH [^"]*"[^"]*" "\([^"]*\)".*/\1/p' "$usr/share/man/man1/dovrane.1")
[ "$th_source" = "Dovrane $version" ] || fail "the manual page's header names '$th_source', the project's version is $version"
# The manual page renders without a warning.
warnings=$(groff -man -ww -z -Tutf8 "$usr/share/man/man1/dovrane.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"

# An X11 task bar finds a window's entry by its WM_CLASS: the installed program's window must carry
# the class that the entry names. It runs on a private X server, with a home and settings of its own.
wmclass=$(grep -E '^StartupWMClass=' "$usr/$desktop" | cut -d= -f2-)
[ -n "$wmclass" ] || fail "the desktop entry names no StartupWMClass"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$root/display" ] && break; sleep 0.1; done
if [ -s "$root/display" ]; then
    export DISPLAY=:$(cat "$root/display")
    mkdir -p "$root/home" "$root/config/Dovrane"
    mkdir -m 0700 "$root/run"
    # A settings file keeps the first-start notice away.
    printf 'leftpanel = %s/\nrightpanel = %s/\n' "$root/home" "$root/home" >"$root/config/Dovrane/Dovrane64.ini"
    (cd "$root/home" && HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_RUNTIME_DIR=$root/run \
        DOVRANE_VOLUMES=$root/home QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
        exec "$usr/bin/dovrane") >"$root/app.log" 2>&1 &
    app=$!
    pids+=("$app")
    window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        cat "$root/app.log"; fail "the installed program showed no window"
    else
        # WM_CLASS(STRING) = "instance", "class"
        class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
        [ "$class" = "$wmclass" ] \
            || fail "the desktop entry's StartupWMClass '$wmclass' is not the window's class '$class'"
    fi
else
    fail "no X server for the installed program"
fi
exit $status
