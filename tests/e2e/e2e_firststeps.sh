#!/usr/bin/env bash
# The README's first steps, in the order it gives them: a folder of the left tree dragged onto the
# right list and copied; then another folder copied by the keys, its destination pasted from the
# right path bar's Copy Clip, after a right click and Esc have forgotten the destination of the
# drag (which a C straight after the drag would take without asking); a file renamed (R); a picture
# viewed (V, Esc); and, after a restart with the README's example settings file, its custom menu on
# a right click (Checksum) and its F4 entry.
source "$(dirname "$0")/lib.sh"

vol1=$E2E_TMP/vol1
vol2=$E2E_TMP/vol2
mkdir -p "$vol1/Album/Inner" "$vol1/Photos"
printf 'first' >"$vol1/Album/a.txt"
printf 'photo' >"$vol1/Photos/p.txt"
# A small blue picture, as a BMP, which needs no encoder.
python3 - "$vol1/Photos/sunset.bmp" <<'PY'
import struct, sys
w, h = 64, 48
row = bytes((230, 120, 40)) * w
data = (row + b"\0" * ((4 - len(row) % 4) % 4)) * h
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + data)
PY

e2e_start_x
e2e_open_main
main=$E2E_WID
pid=$E2E_APP_PID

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

# The left list shows Photos: p.txt in its first row below the parent row, at y 118 near x 230, and
# sunset.bmp below it at y 134.
e2e_log "rename: p.txt clicked, R, the new name typed under To:, Enter"
e2e_at 230 118
xdotool click 1
sleep 0.3
e2e_key "$main" r
e2e_expect_windows_of "$pid" 2 "R opened no rename dialog"
[ -n "$(e2e_find_window Rename)" ] || e2e_fail "no window titled Rename"
xdotool type --delay 20 "notes.txt"
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "the rename dialog did not close"
e2e_wait_for "p.txt was not renamed" test -f "$vol1/Photos/notes.txt"
[ ! -e "$vol1/Photos/p.txt" ] || e2e_fail "p.txt is still there"

e2e_log "view: sunset.bmp clicked, V, Esc"
e2e_at 230 134
xdotool click 1
sleep 0.3
e2e_key "$main" v
e2e_expect_windows_of "$pid" 2 "V opened no viewer"
sleep 0.5
e2e_shot viewer
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "Esc did not close the viewer"

e2e_log "the README's example settings file, Dovrane quit and started again"
e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
# The example's programs, GIMP on F4 and Meld on F9, are stand-ins on PATH that note their arguments.
mkdir -p "$E2E_TMP/bin"
for program in gimp meld; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/%s.args"\n' "$E2E_TMP" "$program" >"$E2E_TMP/bin/$program"
    chmod +x "$E2E_TMP/bin/$program"
done
{
    cat "$(dirname "$0")/../../doc/Dovrane64.ini.example"
    printf 'leftpanel = %s/\nrightpanel = %s/\n' "$vol1" "$vol2"
} >"$E2E_SETTINGS"
PATH=$E2E_TMP/bin:$PATH e2e_open_main
main=$E2E_WID
pid=$E2E_APP_PID

e2e_log "a right click on a file shows the custom menu; its Checksum entry opens the checksum dialog"
e2e_at 60 119
xdotool click 1
sleep 0.3
e2e_at 230 118
xdotool click 3
e2e_expect_windows_of "$pid" 2 "the right click showed no menu"
e2e_shot custom-menu
e2e_key - h
checksum_dialog() {
    xdotool search --onlyvisible --pid "$pid" --name '^(Dialog|Processed.*)$' 2>/dev/null | grep -q .
}
e2e_wait_for "Checksum opened no checksum dialog" checksum_dialog
e2e_shot checksum
# Esc closes the dialog once the sum is made; a press while it works does nothing.
for _ in 1 2 3 4 5; do
    e2e_key - Escape
    [ "$(e2e_count_windows_of "$pid")" -eq 1 ] && break
done
e2e_expect_windows_of "$pid" 1 "the checksum dialog did not close"

e2e_log "F4 starts the example's open-with program on the selected picture"
e2e_at 230 134
xdotool click 1
sleep 0.3
e2e_key "$main" F4
e2e_wait_for "F4 started no program" test -s "$E2E_TMP/gimp.args"
[ "$(cat "$E2E_TMP/gimp.args")" = "$vol1/Photos/sunset.bmp" ] ||
    e2e_fail "F4 gave the program '$(cat "$E2E_TMP/gimp.args")', not the selected picture"

e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
