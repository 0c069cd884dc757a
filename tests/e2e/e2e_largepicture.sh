#!/usr/bin/env bash
# A large photo in the viewer: a 47-megapixel progressive JPEG with colour at full resolution, whose
# decode keeps 282 MB of coefficients, opens over the main window as any picture does, with no
# notice that it was not read in front of it.
source "$(dirname "$0")/lib.sh"

pics=$E2E_TMP/vol1/Large
mkdir -p "$pics"
# One colour, so that the file is small: written as PPM, turned into JPEG, the PPM removed.
w=8400 h=5600
{ printf 'P6 %d %d 255\n' "$w" "$h"; head -c $((w * h * 3)) /dev/zero | tr '\0' '\140'; } >"$pics/large.ppm"
cjpeg -progressive -sample 1x1 -quality 90 "$pics/large.ppm" >"$pics/large.jpg"
rm "$pics/large.ppm"

e2e_start_x
e2e_start_app
e2e_wait_window
main=$E2E_WID
pid=$E2E_APP_PID

e2e_log "V on the large picture opens the viewer over the main window"
e2e_key "$main" Down
sleep 0.5
e2e_key "$main" Tab Down v
e2e_expect_windows_of "$pid" 2 "V opened no viewer"
sleep 1
e2e_shot viewer
# The viewer lies exactly over the main window; a notice would be a small window of its own.
for wid in $(xdotool search --onlyvisible --pid "$pid"); do
    [ "$(e2e_geometry "$wid")" = "$(e2e_geometry "$main")" ] || e2e_fail "a window other than the viewer is open: $(e2e_geometry "$wid")"
done

e2e_log "Esc closes the viewer"
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "Esc did not close the viewer"
e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
