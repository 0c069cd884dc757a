#!/usr/bin/env bash
# Browsing two volumes: each panel rooted at its own volume from the settings, the left tree walked
# with its keys, and a file made by another program showing up in the list, where it is selected and
# copied to the other volume.
source "$(dirname "$0")/lib.sh"

vol1=$E2E_TMP/vol1
vol2=$E2E_TMP/vol2
mkdir -p "$vol1/Documents/Letters" "$vol1/Music" "$vol1/Pictures/Holiday" "$vol1/Pictures/Work" "$vol2/Backup" "$vol2/Projects"
head -c 2560 /dev/zero >"$vol1/Pictures/Holiday/beach.jpg"
head -c 123456 /dev/zero >"$vol1/Pictures/Holiday/sunset.png"
echo note >"$vol1/Pictures/Holiday/notes.txt"
echo hi >"$vol1/readme.txt"
head -c 5000 /dev/zero >"$vol2/archive.tar"
echo x >"$vol2/SETUP.EXE"
printf 'leftpanel %s/\nrightpanel %s/\n' "$vol1" "$vol2" >"$E2E_TMP/Dovrane64.ini"

e2e_start_x
e2e_start_app
e2e_wait_window
main=$E2E_WID
e2e_shot start

e2e_log "the left tree: down to Pictures, into it, down to Holiday"
e2e_key "$main" Down Down Down Right Down
sleep 0.5
echo later >"$vol1/Pictures/Holiday/made-by-another-program.txt"
sleep 1.2
e2e_shot browsed
kill -0 "$E2E_APP_PID" || e2e_fail "the program ended while browsing"

e2e_log "the left panel's list: the file the other program made, copied to the right panel's volume"
# Tab takes the focus from the tree to the list, whose rows are the parent row, beach.jpg, then the
# new file: it is in Holiday's list only if the tree walked there and the list saw the file come.
e2e_key "$main" Tab Down Down
sleep 0.3
e2e_shot list
e2e_key "$main" c
e2e_expect_windows_of "$E2E_APP_PID" 2 "C opened no destination dialog"
xdotool type --delay 20 "$vol2/"
e2e_key - Return
e2e_expect_windows_of "$E2E_APP_PID" 2 "no confirmation after the destination"
e2e_key - Return
e2e_expect_windows_of "$E2E_APP_PID" 1 "the copy did not end"
e2e_wait_for "the new file was not the list's second row" test -f "$vol2/made-by-another-program.txt"
[ "$(cat "$vol2/made-by-another-program.txt")" = later ] || e2e_fail "the new file was copied wrong"
[ ! -e "$vol2/beach.jpg" ] && [ ! -e "$vol2/notes.txt" ] || e2e_fail "more than the selected row was copied"

e2e_log "File > Exit"
e2e_key "$main" alt+f x
e2e_wait_exit "$E2E_APP_PID" || e2e_fail "exit failed"
e2e_log "passed"
