#!/usr/bin/env bash
# Browsing two volumes: each panel rooted at its own volume from the settings, the left tree walked
# with its keys, and a file made by another program showing up in the list.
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

e2e_log "the left panel's list: down a row, then the status line shows it"
e2e_key "$main" Tab Down Down
sleep 0.3
e2e_shot list

e2e_log "File > Exit"
e2e_key "$main" alt+f x
e2e_wait_exit "$E2E_APP_PID" || e2e_fail "exit failed"
