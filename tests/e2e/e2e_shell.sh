#!/usr/bin/env bash
# The application shell as a user meets it: one instance only, also while the first shows its notice,
# while it does not run and when two starts meet a crashed one's socket, the menus from the keyboard,
# the Window commands, a restart that brings back the size, position and layout of the last run, a
# saved placement larger than the screen, with and without a window manager (and one that fits only
# without the window manager's frame), and kill ending the
# program as File > Exit does, but not a signal that nohup or the shell told it to ignore.
source "$(dirname "$0")/lib.sh"

# Whether window $1 stands above window $2: the root's children are listed top first. Without a
# window manager a raise is carried out as asked, while a focus change can be refused for its time.
e2e_above() {
    local list a b
    list=$(xwininfo -root -children)
    a=$(grep -n "$(printf '0x%x' "$1") " <<<"$list" | cut -d: -f1)
    b=$(grep -n "$(printf '0x%x' "$2") " <<<"$list" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}

# Milliseconds since the time $1 (date +%s%N).
e2e_ms_since() {
    echo $((($(date +%s%N) - $1) / 1000000))
}

# Writes a profile whose saved normal rectangle is left top width height, in the 44 bytes of the
# placement as the program keeps them.
e2e_save_placement() {
    local bytes="" v
    for v in 44 0 1 -1 -1 -1 -1 "$1" "$2" $(($1 + $3)) $(($2 + $4)); do
        v=$((v & 0xffffffff))
        bytes+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))
    done
    mkdir -p "$(dirname "$(e2e_profile)")"
    printf '[Dovrane]\nLayout=0\nWP="@ByteArray(%s)"\n' "$bytes" >"$(e2e_profile)"
}

e2e_start_x

e2e_log "without a settings file: the notice, then the window with the defaults"
saved_settings=$(cat "$E2E_SETTINGS")
e2e_no_settings
e2e_start_app
noticed=$E2E_APP_PID
e2e_wait_window # the notice has the program's name as its title
notice=$E2E_WID
e2e_shot no-settings
e2e_expect_windows_of "$noticed" 1 "expected only the notice"

e2e_log "a start while the notice is up ends at once and brings the notice to the front"
xmessage -geometry 400x300+0+0 "in front of the notice" 2>/dev/null &
E2E_PIDS+=("$!")
e2e_cover() {
    xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n 1 | grep .
}
e2e_wait_for "no other window came" e2e_cover >/dev/null
cover=$(e2e_cover)
xdotool windowraise "$cover"
e2e_above "$cover" "$notice" || e2e_fail "the other window is not in front of the notice"
begun=$(date +%s%N)
e2e_start_app
e2e_wait_exit "$E2E_APP_PID" || e2e_fail "the start while the notice is up failed"
took=$(e2e_ms_since "$begun")
[ "$took" -le 5000 ] || e2e_fail "the start while the notice is up took ${took} ms"
e2e_wait_for "the notice did not come to the front" e2e_above "$notice" "$cover"
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "the start while the notice is up left a window"
e2e_expect_windows_of "$noticed" 1 "the first start shows more than its notice"
xdotool windowkill "$cover"

xdotool windowfocus --sync "$notice" 2>/dev/null || true
e2e_key - Return
e2e_wait_window "$notice"
e2e_key "$E2E_WID" alt+f
e2e_expect_windows_of "$noticed" 2 "no main window with a menu after the notice"
e2e_key "$E2E_WID" x
e2e_wait_exit "$noticed" || e2e_fail "exit failed"
rm -f "$(e2e_profile)"
echo "$saved_settings" >"$E2E_SETTINGS"

e2e_log "first start"
e2e_start_app
first=$E2E_APP_PID
e2e_wait_window
main=$E2E_WID
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "expected one Dovrane window"
e2e_shot start
[ -S "$XDG_RUNTIME_DIR/Dovrane/DovraneClass" ] || e2e_fail "the first instance does not listen"
[ "$(stat -c %a "$XDG_RUNTIME_DIR/Dovrane")" = 700 ] || e2e_fail "the socket's folder is open to others"

e2e_log "a second start ends and leaves one window"
e2e_start_app
second=$E2E_APP_PID
e2e_wait_exit "$second" || e2e_fail "the second start failed"
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "the second start left a window"
kill -0 "$first" || e2e_fail "the first instance is gone"
[ ! -e "$(e2e_profile)" ] || e2e_fail "the second start wrote the profile"

e2e_log "the menus open from the keyboard"
for menu in alt+f alt+w alt+h; do
    e2e_key "$main" "$menu"
    e2e_expect_windows_of "$first" 2 "$menu opened no menu"
    if [ "$menu" = alt+w ]; then e2e_shot window-menu; fi
    e2e_key "$main" Escape Escape
    e2e_expect_windows_of "$first" 1 "Escape did not close the $menu menu"
done

e2e_log "the About box, and a second start while it is open"
e2e_key "$main" alt+h Return
e2e_expect_windows_of "$first" 2 "Help > About opened no dialog"
sleep 0.5
e2e_shot about
about=$(e2e_find_window "About Dovrane")
[ -n "$about" ] || e2e_fail "no window titled About Dovrane"
xdotool windowfocus --sync "$main" 2>/dev/null || true
e2e_start_app
e2e_wait_exit "$E2E_APP_PID" || e2e_fail "the second start failed"
e2e_expect_windows_of "$first" 2 "the About box went away"
for i in $(seq 1 30); do
    [ "$(xdotool getwindowfocus)" = "$about" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowfocus)" = "$about" ] || e2e_fail "the second start did not bring the About box to the front"
e2e_key - Return # OK, the default button
e2e_expect_windows_of "$first" 1 "OK did not close the About box"

e2e_log "a first instance that does not run: starts meanwhile end and leave no window"
# A start raises the About box above the main window once the first instance has its request.
e2e_start_reaches_first() {
    local message=$1 i
    xdotool windowraise "$main"
    e2e_above "$main" "$about" || e2e_fail "the main window was not raised"
    e2e_start_app
    e2e_wait_exit "$E2E_APP_PID" || e2e_fail "$message: the start failed"
    for i in $(seq 1 30); do
        e2e_above "$about" "$main" && return 0
        sleep 0.1
    done
    e2e_fail "$message: the start did not reach the first instance"
}
# Stopped as a hung share or a long decode would hold it, with the About box open.
e2e_key "$main" alt+h Return
e2e_expect_windows_of "$first" 2 "Help > About opened no dialog"
about=$(e2e_find_window "About Dovrane")
[ -n "$about" ] || e2e_fail "no window titled About Dovrane"
e2e_start_reaches_first "before the stop"
xdotool windowraise "$main"
kill -STOP "$first"
starts=()
begun=()
for i in $(seq 1 8); do
    e2e_start_app
    starts+=("$E2E_APP_PID")
    begun+=("$(date +%s%N)")
    sleep 0.3
done
for i in "${!starts[@]}"; do
    e2e_wait_exit "${starts[$i]}" || e2e_fail "start $((i + 1)) failed"
    took=$(e2e_ms_since "${begun[$i]}")
    [ "$took" -le 10000 ] || e2e_fail "start $((i + 1)) took ${took} ms"
done
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "a start beside the stopped instance left a window"
[ -S "$XDG_RUNTIME_DIR/Dovrane/DovraneClass" ] || e2e_fail "a start took the stopped instance's socket"
e2e_above "$main" "$about" || e2e_fail "the stopped instance raised a window"
kill -CONT "$first"
# The requests that waited are served once it runs, and a new start reaches it too.
for i in $(seq 1 50); do
    e2e_above "$about" "$main" && break
    sleep 0.1
done
e2e_above "$about" "$main" || e2e_fail "the starts that waited did not reach the first instance"
e2e_start_reaches_first "after the stop"
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "a start after the stop left a window"
xdotool windowfocus --sync "$about" 2>/dev/null || true
e2e_key - Return
e2e_expect_windows_of "$first" 1 "OK did not close the About box"

e2e_log "Window > Tile Horizontally, then a new size and position"
e2e_key "$main" alt+w Down Down Return
e2e_shot stacked
xdotool windowmove --sync "$main" 120 90 || true
xdotool windowsize --sync "$main" 900 640 || true
placed=""
for i in $(seq 1 50); do
    placed=$(e2e_geometry "$main")
    [ "$placed" = "120 90 900 640" ] && break
    sleep 0.1
done
[ "$placed" = "120 90 900 640" ] || e2e_fail "the window did not move: $placed"

e2e_log "File > Exit saves the placement and the layout"
e2e_key "$main" alt+f x
e2e_wait_exit "$first" || e2e_fail "exit failed"
grep -q '^Layout=2$' "$(e2e_profile)" || e2e_fail "Layout not saved: $(cat "$(e2e_profile)")"
grep -q '^WP=' "$(e2e_profile)" || e2e_fail "WP not saved"
[ ! -e "$XDG_RUNTIME_DIR/Dovrane/DovraneClass" ] || e2e_fail "the socket was left behind"

e2e_log "a restart reopens as it was"
e2e_start_app
again=$E2E_APP_PID
e2e_wait_window
reopened=$(e2e_geometry "$E2E_WID")
[ "$reopened" = "$placed" ] || e2e_fail "reopened at $reopened, closed at $placed"
e2e_key "$E2E_WID" alt+w
e2e_expect_windows_of "$again" 2 "the Window menu did not open"
e2e_shot reopened-window-menu
e2e_key "$E2E_WID" Escape Escape
# Closing at once must save the layout it read back, not the default.
e2e_key "$E2E_WID" alt+f x
e2e_wait_exit "$again" || e2e_fail "exit failed"
grep -q '^Layout=2$' "$(e2e_profile)" || e2e_fail "the layout was not restored"

# Whether the window E2E_WID has the geometry $1.
e2e_has_geometry() {
    [ "$(e2e_geometry "$E2E_WID")" = "$1" ]
}
# Starts the program with the saved normal rectangle "$1" (left top width height), waits until its
# window has the geometry "$2" as e2e_geometry gives it, or $3 holds when given (a command that
# reads the window id in E2E_WID), and closes it with File > Exit.
e2e_opens_at() {
    local saved=$1 want=$2 check=${3:-} pid i
    # shellcheck disable=SC2086
    e2e_save_placement $saved
    e2e_start_app
    pid=$E2E_APP_PID
    e2e_wait_window
    if [ -z "$check" ]; then
        check=e2e_has_geometry
    fi
    for i in $(seq 1 30); do
        $check "$want" && break
        sleep 0.1
    done
    $check "$want" || e2e_fail "saved at $saved, the window opened at $(e2e_geometry "$E2E_WID")${want:+, not at $want}"
    e2e_key "$E2E_WID" alt+f x
    e2e_wait_exit "$pid" || e2e_fail "exit failed"
}

e2e_log "a window saved partly off the screen opens there; one larger than the screen opens as large as it"
e2e_opens_at "-300 500 800 600" "-300 500 800 600"
e2e_opens_at "0 0 100000 100000" "0 0 1280 1024"
e2e_opens_at "-50000 -50000 100000 100000" "0 0 1280 1024"
grep -q '^WP=' "$(e2e_profile)" || e2e_fail "WP not saved"

e2e_log "an instance that crashed does not block the next starts, two of them at once"
socket=$XDG_RUNTIME_DIR/Dovrane/DovraneClass
e2e_start_app
crashed=$E2E_APP_PID
e2e_wait_window
kill -9 "$crashed"
wait "$crashed" 2>/dev/null || true
[ -S "$socket" ] || e2e_fail "expected the crashed instance's socket"
e2e_start_app
one=$E2E_APP_PID
e2e_start_app
two=$E2E_APP_PID
e2e_wait_window
# One of them finds the other and ends; the other runs on, with one window.
for i in $(seq 1 150); do
    kill -0 "$one" 2>/dev/null && kill -0 "$two" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$one" 2>/dev/null; then survivor=$one ended=$two; else survivor=$two ended=$one; fi
kill -0 "$ended" 2>/dev/null && e2e_fail "both starts run as instances"
kill -0 "$survivor" 2>/dev/null || e2e_fail "both starts ended"
e2e_wait_exit "$ended" || e2e_fail "the start that found the other failed"
sleep 0.5
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "two starts at once left $(e2e_count_windows) windows"
[ -S "$socket" ] || e2e_fail "the instance that runs does not listen"
e2e_start_app
e2e_wait_exit "$E2E_APP_PID" || e2e_fail "a start after the two failed"
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "a start after the two left a window"

# kill -TERM ends instance $1 well, with its placement saved and its socket gone; $2 says when.
e2e_kill_saves() {
    rm -f "$(e2e_profile)"
    kill -TERM "$1"
    e2e_wait_exit "$1" || e2e_fail "the program did not end well after kill $2"
    grep -q '^WP=' "$(e2e_profile)" || e2e_fail "kill $2 saved no placement"
    [ ! -e "$socket" ] || e2e_fail "kill $2 left the socket behind"
}

e2e_log "kill ends the program as File > Exit does"
main=$E2E_WID
xdotool windowmove --sync "$main" 150 110 || true
e2e_wait_for "the window did not move" test "$(e2e_geometry "$main" | cut -d' ' -f1-2)" = "150 110"
placed=$(e2e_geometry "$main")
e2e_kill_saves "$survivor" "over the main window"
e2e_start_app
e2e_wait_window
reopened=$(e2e_geometry "$E2E_WID")
[ "$reopened" = "$placed" ] || e2e_fail "reopened at $reopened after kill, which closed it at $placed"

e2e_log "kill while the About box is open: the placement is saved and the socket removed all the same"
first=$E2E_APP_PID
e2e_key "$E2E_WID" alt+h Return
e2e_expect_windows_of "$first" 2 "Help > About opened no dialog"
e2e_kill_saves "$first" "over the About box"

e2e_log "started with nohup, or by a shell as a background job: SIGHUP and SIGINT stay ignored, kill still ends it"
# A job of a shell without job control starts with SIGINT ignored; nohup ignores SIGHUP.
(trap '' INT && cd "$E2E_TMP" && exec nohup "$E2E_BIN") >>"$E2E_TMP/app.log" 2>&1 &
E2E_APP_PID=$!
E2E_PIDS+=("$E2E_APP_PID")
first=$E2E_APP_PID
e2e_wait_window
kill -HUP "$first"
kill -INT "$first"
sleep 1
kill -0 "$first" 2>/dev/null || e2e_fail "a signal that nohup or the shell ignored ended Dovrane"
[ "$(e2e_count_windows)" -eq 1 ] || e2e_fail "the window went away"
e2e_kill_saves "$first" "after nohup"

e2e_log "under a window manager: a window larger than the screen opens whole on it, its title bar too; a kept one reopens as saved"
openbox >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=("$!")
e2e_wait_for "no window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
# Whether the window E2E_WID, with the frame the window manager drew around it, lies whole on the
# screen, and is not much smaller than it.
e2e_framed_on_screen() {
    local x y w h l r t b
    read -r x y w h <<<"$(e2e_geometry "$E2E_WID")"
    IFS=', ' read -r l r t b <<<"$(xprop -id "$E2E_WID" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')"
    [ -n "$b" ] && [ "$t" -gt 0 ] && [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] &&
        [ $((x + w + r)) -le 1280 ] && [ $((y + h + b)) -le 1024 ] && [ "$w" -ge 1200 ] && [ "$h" -ge 900 ]
}
e2e_opens_at "0 0 100000 100000" "" e2e_framed_on_screen
e2e_opens_at "-50000 -50000 100000 100000" "" e2e_framed_on_screen
e2e_opens_at "200 150 800 600" "200 150 800 600"

e2e_log "under a window manager: a window that fits the screen only without its frame is cut to it with its frame, and stays so over restarts"
e2e_opens_at "100 100 1280 1024" "" e2e_framed_on_screen
# What a run without a window manager saves after cutting a larger window to the screen.
e2e_opens_at "0 0 1280 1024" "" e2e_framed_on_screen
first_placed=""
for run in 1 2 3 4; do
    e2e_start_app
    pid=$E2E_APP_PID
    e2e_wait_window
    sleep 0.5
    e2e_framed_on_screen || e2e_fail "restart $run opened at $(e2e_geometry "$E2E_WID"), its frame off the screen"
    placed=$(e2e_geometry "$E2E_WID")
    [ -z "$first_placed" ] || [ "$placed" = "$first_placed" ] || e2e_fail "restart $run opened at $placed, the one before at $first_placed"
    first_placed=${first_placed:-$placed}
    e2e_key "$E2E_WID" alt+f x
    e2e_wait_exit "$pid" || e2e_fail "exit failed"
done

e2e_log "passed"
