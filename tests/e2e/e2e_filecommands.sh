#!/usr/bin/env bash
# The file commands from the keyboard alone: a folder copied from the left panel to the right one
# (C, the destination typed, Enter, the confirmation), a file renamed (R) and deleted (Delete, the
# confirmation, Yes), with the files on disk checked after each step; the program runs with the soft
# limit of open files raised to the hard one.
source "$(dirname "$0")/lib.sh"

vol1=$E2E_TMP/vol1
vol2=$E2E_TMP/vol2
mkdir -p "$vol1/Album/Inner"
printf 'first' >"$vol1/Album/a.txt"
printf 'second' >"$vol1/Album/b.txt"
printf 'inner' >"$vol1/Album/Inner/c.txt"

# Started under a low soft limit of open files, which the program raises to the hard one.
ulimit -Sn 256
e2e_start_x
e2e_start_app
e2e_wait_window
main=$E2E_WID
pid=$E2E_APP_PID
e2e_shot start
hard=$(ulimit -Hn)
[ "$(awk '/^Max open files/ {print $4}' "/proc/$pid/limits")" = "$hard" ] ||
    e2e_fail "the soft limit of open files is $(awk '/^Max open files/ {print $4}' "/proc/$pid/limits"), not the hard $hard"

e2e_log "copy: the tree's folder to the other volume"
# The left tree has the focus at its root; Down makes Album the current folder.
e2e_key "$main" Down
sleep 0.5
e2e_key "$main" c
e2e_expect_windows_of "$pid" 2 "C opened no destination dialog"
[ -n "$(e2e_find_window 'Set Destination for Copy')" ] || e2e_fail "no window titled Set Destination for Copy"
xdotool type --delay 20 "$vol2/"
e2e_shot destination
e2e_key - Return
e2e_expect_windows_of "$pid" 2 "no confirmation after the destination"
e2e_shot confirm-copy
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the copy did not end"
e2e_wait_for "the folder was not copied" test -f "$vol2/Album/Inner/c.txt"
[ "$(cat "$vol2/Album/a.txt")" = first ] || e2e_fail "a.txt copied wrong"
[ "$(cat "$vol2/Album/b.txt")" = second ] || e2e_fail "b.txt copied wrong"
[ -f "$vol1/Album/a.txt" ] || e2e_fail "the copy removed its source"
e2e_shot copied

e2e_log "rename: the last file of the list"
# Tab takes the focus from the tree to the list; End selects the last row, b.txt.
e2e_key "$main" Tab End
e2e_key "$main" r
e2e_expect_windows_of "$pid" 2 "R opened no rename dialog"
e2e_key - ctrl+a
xdotool type --delay 20 "renamed.txt"
e2e_shot rename
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the rename dialog did not close"
e2e_wait_for "b.txt was not renamed" test -f "$vol1/Album/renamed.txt"
[ ! -e "$vol1/Album/b.txt" ] || e2e_fail "b.txt is still there"
[ "$(cat "$vol1/Album/renamed.txt")" = second ] || e2e_fail "the renamed file lost its content"
e2e_shot renamed

e2e_log "delete: the renamed file, which the list selected"
e2e_key "$main" Delete
e2e_expect_windows_of "$pid" 2 "Delete asked nothing"
e2e_shot confirm-delete
e2e_key - Return
# The engine asks for each file over its progress dialog; Yes is the default button.
e2e_expect_windows_of "$pid" 3 "the engine asked nothing"
sleep 0.3
e2e_shot delete-question
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the delete did not end"
e2e_wait_for "renamed.txt was not deleted" test ! -e "$vol1/Album/renamed.txt"
[ -f "$vol1/Album/a.txt" ] || e2e_fail "the delete took a.txt too"
[ -f "$vol2/Album/b.txt" ] || e2e_fail "the delete reached the copy"
e2e_shot deleted

e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
