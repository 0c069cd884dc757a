#!/usr/bin/env bash
# Dragging files with the mouse from the left list onto folders of the right list: two files copied
# (Shift pressed and released on the way), one moved with Shift held at the release, and a drop
# outside the window that asks for the destination; the files on disk checked after each drop.
source "$(dirname "$0")/lib.sh"

vol1=$E2E_TMP/vol1
vol2=$E2E_TMP/vol2
printf 'one' >"$vol1/one.txt"
printf 'two' >"$vol1/two.txt"
mkdir -p "$vol2/Other" "$vol2/Target"

e2e_start_x
e2e_open_main
main=$E2E_WID
pid=$E2E_APP_PID

# The window opens at its default size with the fixed style and fonts, so the rows lie at known
# places: in each list the first row below the parent row at y 121, the second at y 139; the left
# list's names near x 232, the right list's near x 709.

e2e_log "two files copied by a drag onto a folder row"
e2e_at 232 121
xdotool click 1
sleep 0.2
e2e_at 232 139
xdotool keydown ctrl click 1 keyup ctrl
sleep 0.2
e2e_drag_from 232 139 709 121
e2e_shot copy-to-other
xdotool keydown shift
sleep 0.3
e2e_shot move-to-other
xdotool keyup shift
sleep 0.3
xdotool mouseup 1
e2e_expect_windows_of "$pid" 2 "the drop asked nothing"
e2e_shot confirm-copy
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the copy did not end"
e2e_wait_for "the files were not copied" test -f "$vol2/Other/two.txt"
[ "$(cat "$vol2/Other/one.txt")" = one ] || e2e_fail "one.txt copied wrong"
[ -f "$vol1/one.txt" ] && [ -f "$vol1/two.txt" ] || e2e_fail "the copy removed its sources"

e2e_log "one file moved with Shift held at the release"
e2e_at 232 121
xdotool click 1
sleep 0.2
e2e_drag_from 232 121 709 139
xdotool keydown shift
sleep 0.3
xdotool mouseup 1
e2e_expect_windows_of "$pid" 2 "the Shift drop asked nothing"
xdotool keyup shift
e2e_shot confirm-move
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the move did not end"
e2e_wait_for "one.txt was not moved" test ! -e "$vol1/one.txt"
[ "$(cat "$vol2/Target/one.txt")" = one ] || e2e_fail "one.txt moved wrong"
[ ! -e "$vol2/Target/two.txt" ] || e2e_fail "the move took two.txt too"

e2e_log "a drop outside the window asks for the destination"
sleep 0.5
e2e_at 232 121
xdotool click 1
sleep 0.2
e2e_drag_from 232 121 1200 950
xdotool mouseup 1
e2e_expect_windows_of "$pid" 2 "the drop outside asked for no destination"
[ -n "$(e2e_find_window 'Set Destination for Copy')" ] || e2e_fail "no window titled Set Destination for Copy"
e2e_shot destination
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "the destination dialog did not close"
[ "$(ls "$vol2/Other" | wc -l)" -eq 2 ] && [ "$(ls "$vol2/Target" | wc -l)" -eq 1 ] ||
    e2e_fail "the cancelled drop changed files"
[ -f "$vol1/two.txt" ] || e2e_fail "the cancelled drop removed two.txt"

e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
