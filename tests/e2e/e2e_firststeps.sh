#!/usr/bin/env bash
# The README's first steps, in the order it gives them: a folder of the left tree dragged onto the
# right list and copied; then another folder copied by the keys, its destination pasted from the
# right path bar's Copy Clip, after a right click and Esc have forgotten the destination of the
# drag (which a C straight after the drag would take without asking).
source "$(dirname "$0")/lib.sh"

vol1=$E2E_TMP/vol1
vol2=$E2E_TMP/vol2
mkdir -p "$vol1/Album/Inner" "$vol1/Photos"
printf 'first' >"$vol1/Album/a.txt"
printf 'photo' >"$vol1/Photos/p.txt"

e2e_start_x
e2e_start_app
e2e_wait_window
main=$E2E_WID
pid=$E2E_APP_PID
e2e_origin "$main"

# The window opens at its default size with the fixed style and fonts: the left tree's folders lie
# at y 101 (Album) and 119 (Photos) near x 60, the right path bar's only button at (502, 62), the
# empty part of the right list around (815, 418).

e2e_log "the mouse: Album dragged from the left tree onto the right list"
e2e_at 60 101
xdotool click 1
sleep 0.3
e2e_drag_from 60 101 815 418
xdotool mouseup 1
e2e_expect_windows_of "$pid" 2 "the drop asked nothing"
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the copy did not end"
e2e_wait_for "Album was not copied" test -f "$vol2/Album/a.txt"

e2e_log "a C straight after the drag takes the drag's destination without asking"
e2e_at 60 119
xdotool click 1
sleep 0.3
e2e_key "$main" c
e2e_expect_windows_of "$pid" 2 "C asked nothing"
[ -z "$(e2e_find_window 'Set Destination for Copy')" ] || e2e_fail "C after the drag asked for a destination"
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "the confirmation did not close"

e2e_log "the keys: Copy Clip on the right path bar, a right click and Esc, C, Ctrl+V, Enter, Enter"
e2e_at 502 62
xdotool click 3
e2e_expect_windows_of "$pid" 2 "the path bar's menu did not open"
e2e_key - Down Return
e2e_expect_windows_of "$pid" 1 "the path bar's menu did not close"
e2e_at 60 119
xdotool click 1
sleep 0.3
xdotool click 3
e2e_expect_windows_of "$pid" 2 "the tree's menu did not open"
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "the tree's menu did not close"
e2e_key "$main" c
e2e_expect_windows_of "$pid" 2 "C opened no dialog"
[ -n "$(e2e_find_window 'Set Destination for Copy')" ] || e2e_fail "C after a right click asked for no destination"
e2e_key - ctrl+v
e2e_shot destination
e2e_key - Return
e2e_expect_windows_of "$pid" 2 "no confirmation after the destination"
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the copy did not end"
e2e_wait_for "Photos was not copied" test -f "$vol2/Photos/p.txt"
[ "$(cat "$vol2/Photos/p.txt")" = photo ] || e2e_fail "p.txt copied wrong"
[ -f "$vol1/Photos/p.txt" ] || e2e_fail "the copy removed its source"

e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
