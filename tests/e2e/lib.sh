# Shared set-up of the end-to-end scenarios; a scenario sources this file with its own arguments:
#   source "$(dirname "$0")/lib.sh"   (with $1 the dovrane binary and $2 the artifacts folder)
# It starts a private X server, gives the program an empty HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
# DOVRANE_VOLUMES, and removes all of it, the programs it started included, when the scenario ends.
set -euo pipefail

E2E_BIN=$(realpath "${1:?usage: $0 DOVRANE_BINARY ARTIFACTS_DIR}")
E2E_ART=${2:?usage: $0 DOVRANE_BINARY ARTIFACTS_DIR}
E2E_NAME=$(basename "$0" .sh)
E2E_GRAB=${DOVRANE_GRABSCREEN:-$(dirname "$E2E_BIN")/tests/grabscreen}
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
# The X screen; a scenario run at a scale factor above 1 needs a larger one.
E2E_SCREEN=${E2E_SCREEN:-1280x1024x24}
mkdir -p "$E2E_ART"
E2E_ART=$(realpath "$E2E_ART")

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/dovrane-e2e.XXXXXX")
E2E_XVFB_PID=""
E2E_PIDS=()

e2e_cleanup() {
    local status=$?
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        # A process that a scenario stopped ends only once it runs again.
        kill -CONT "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [ "$status" -ne 0 ] && [ -f "$E2E_TMP/app.log" ]; then
        echo "--- program output ---"; tail -n 50 "$E2E_TMP/app.log"
    fi
    rm -rf "$E2E_TMP"
    exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_log() {
    echo "[$E2E_NAME] $*"
}

# The private desktop: a fresh home and configuration, a runtime folder only we may enter, and two
# volumes of our own in place of the machine's mounts.
export HOME=$E2E_TMP/home
export XDG_CONFIG_HOME=$E2E_TMP/config
export XDG_RUNTIME_DIR=$E2E_TMP/run
export DOVRANE_VOLUMES=$E2E_TMP/vol1:$E2E_TMP/vol2
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$E2E_TMP/vol1" "$E2E_TMP/vol2"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# A settings file, so that no "Failed to find/open" notice stands in front of the window, which
# roots the panels at those volumes. A scenario that needs other settings writes its own lines into
# $E2E_SETTINGS; e2e_no_settings removes it.
E2E_SETTINGS=$XDG_CONFIG_HOME/Dovrane/Dovrane64.ini
mkdir -p "$(dirname "$E2E_SETTINGS")"
printf 'leftpanel = %s/\nrightpanel = %s/\n' "$E2E_TMP/vol1" "$E2E_TMP/vol2" >"$E2E_SETTINGS"
e2e_no_settings() {
    rm -f "$E2E_SETTINGS"
}
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

# Starts Xvfb on the first free display number. Two servers starting at once may pick the same one;
# the loser fails to start and the next number is tried.
e2e_start_x() {
    local n
    for n in $(seq 90 189); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "$E2E_SCREEN" -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
        E2E_XVFB_PID=$!
        local i
        for i in $(seq 1 100); do
            if ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
                break
            fi
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                e2e_log "X server on $DISPLAY"
                return 0
            fi
            sleep 0.1
        done
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
        E2E_XVFB_PID=""
    done
    e2e_fail "no free X display"
}

# Starts the program in the background; its pid is in E2E_APP_PID.
e2e_start_app() {
    (cd "$E2E_TMP" && exec "$E2E_BIN" "$@") >>"$E2E_TMP/app.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
}

# Waits until a window titled Dovrane is mapped, other than the one given (a notice that went
# away); its id is in E2E_WID.
e2e_wait_window() {
    local other=${1:-} i id
    E2E_WID=""
    for i in $(seq 1 $((E2E_TIMEOUT * 10))); do
        for id in $(xdotool search --onlyvisible --name '^Dovrane$' 2>/dev/null); do
            if [ "$id" != "$other" ]; then
                E2E_WID=$id
                break 2
            fi
        done
        sleep 0.1
    done
    [ -n "$E2E_WID" ] || e2e_fail "no Dovrane window within ${E2E_TIMEOUT}s"
    # Let the first paint land before anything is typed or grabbed.
    sleep 0.5
}

# The pointer: e2e_origin takes a window's upper-left corner, and e2e_at moves to (x, y) from it.
e2e_origin() {
    read -r E2E_WX E2E_WY _ _ <<<"$(e2e_geometry "$1")"
}
# Starts the program (with the given arguments) and waits for its main window: E2E_WID and
# E2E_APP_PID name it, and E2E_WX, E2E_WY hold its origin for e2e_at.
e2e_open_main() {
    e2e_start_app "$@"
    e2e_wait_window
    e2e_origin "$E2E_WID"
}
e2e_at() {
    xdotool mousemove $((E2E_WX + $1)) $((E2E_WY + $2))
    sleep 0.1
}

# Presses at (x, y) and moves away in small steps, as a hand does, to (tx, ty); the caller lets go.
e2e_drag_from() {
    local x=$1 y=$2 tx=$3 ty=$4 i
    e2e_at "$x" "$y"
    xdotool mousedown 1
    sleep 0.1
    for i in 1 2 3 4 5 6 7 8; do
        e2e_at $((x + (tx - x) * i / 8)) $((y + (ty - y) * i / 8))
    done
    sleep 0.3
}

# The number of mapped top-level windows titled Dovrane.
e2e_count_windows() {
    xdotool search --onlyvisible --name '^Dovrane$' 2>/dev/null | wc -l
}

# The id of the mapped window with this exact title, empty when there is none.
e2e_find_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true
}

# The number of mapped windows of a process (its main window, menus, dialogs).
e2e_count_windows_of() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l
}

# Waits until a process has exactly N mapped windows (menus and dialogs count); fails with the
# message after a few seconds.
e2e_expect_windows_of() {
    local pid=$1 want=$2 message=$3 i
    for i in $(seq 1 50); do
        [ "$(e2e_count_windows_of "$pid")" -eq "$want" ] && return 0
        sleep 0.1
    done
    e2e_fail "$message (windows: $(e2e_count_windows_of "$pid"), expected $want)"
}

# Waits for a process to end by itself; fails after the timeout.
e2e_wait_exit() {
    local pid=$1 i
    for i in $(seq 1 $((E2E_TIMEOUT * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null && return 0 || return $?
        fi
        sleep 0.1
    done
    e2e_fail "process $pid did not end within ${E2E_TIMEOUT}s"
}

# Types keys into the window, as xdotool names them (alt+w Down Return). The window is focused
# first (a window id of - types into whatever has the focus), and the keys are then sent as real key
# presses, which the program's menus and dialogs receive too.
e2e_key() {
    local wid=$1
    shift
    [ "$wid" = - ] || xdotool windowfocus --sync "$wid" 2>/dev/null || true
    local k
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        sleep 0.3
    done
}

# Waits until a condition (a command, such as a shell test) holds; fails with the message, and a
# screenshot of the moment, after a few seconds.
e2e_wait_for() {
    local message=$1 i
    shift
    for i in $(seq 1 50); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    e2e_shot "failed"
    e2e_fail "$message"
}

# "X Y W H" of a window.
e2e_geometry() {
    local out x y w h
    out=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$out")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$out")
    w=$(awk '/Width:/ {print $2}' <<<"$out")
    h=$(awk '/Height:/ {print $2}' <<<"$out")
    echo "$x $y $w $h"
}

# Saves the screen as ARTIFACTS/<scenario>-<name>.png.
e2e_shot() {
    local file="$E2E_ART/$E2E_NAME-$1.png"
    "$E2E_GRAB" "$file" >/dev/null 2>&1 || e2e_fail "cannot grab the screen into $file"
    e2e_log "screenshot $file"
}

# The colours of points of a screenshot that e2e_shot saved under that name, one "R G B" line (decimal)
# for each X,Y of the screen given.
e2e_shot_pixels() {
    local file="$E2E_ART/$E2E_NAME-$1.png"
    shift
    "$E2E_GRAB" --pixels "$file" "$@" || e2e_fail "cannot read the pixels of $file"
}

# The program's registry profile.
e2e_profile() {
    echo "$XDG_CONFIG_HOME/Brenwick/Dovrane.conf"
}
