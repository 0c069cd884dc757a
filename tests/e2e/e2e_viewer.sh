#!/usr/bin/env bash
# The image viewer from a panel: V on a picture of a folder of generated pictures, Right and Left
# stepping through them (wrapping at the ends, passing a file that is no picture and a named pipe),
# Esc and Enter closing it.
source "$(dirname "$0")/lib.sh"

pics=$E2E_TMP/vol1/Pictures
mkdir -p "$pics"
# Three pictures that differ at a glance: a red, a green and a blue field, each with a white band
# whose place tells them apart; written as PPM and turned into JPEG.
python3 - "$pics" <<'PY'
import sys
folder = sys.argv[1]
w, h = 320, 240
for n, colour in enumerate([(200, 30, 30), (30, 160, 40), (40, 60, 200)], start=1):
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            band = (n - 1) * 100 + 10 <= x < (n - 1) * 100 + 60
            rows += bytes((250, 250, 250)) if band else bytes(colour)
    with open(f"{folder}/p{n}.ppm", "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + rows)
PY
for n in 1 2 3; do
    cjpeg -quality 90 "$pics/p$n.ppm" >"$pics/p$n.jpg"
    rm "$pics/p$n.ppm"
done
printf 'not a picture' >"$pics/readme.txt"
# A named pipe under a picture's name, between p1 and p2: stepping passes over it (opening it would
# wait for a writer for good).
mkfifo "$pics/p1b.jpg"

e2e_start_x
e2e_start_app
e2e_wait_window
main=$E2E_WID
pid=$E2E_APP_PID

e2e_log "V on the first picture opens the viewer"
# The left tree has the focus at its root: Down makes Pictures current, Tab goes to the list (its
# current row the parent row), Down selects the first picture, p1.jpg.
e2e_key "$main" Down
sleep 0.5
e2e_key "$main" Tab Down
e2e_shot list
e2e_key "$main" v
e2e_expect_windows_of "$pid" 2 "V opened no viewer"
sleep 0.5
e2e_shot p1

# Each step shows another picture, and the walk comes back to the same screen.
shot_sum() {
    md5sum "$E2E_ART/$E2E_NAME-$1.png" | cut -d' ' -f1
}
e2e_log "Right steps to the next pictures and wraps; Left steps back"
e2e_key - Right
sleep 0.5
e2e_shot p2
e2e_key - Right
sleep 0.5
e2e_shot p3
e2e_key - Right
sleep 0.5
e2e_shot wrapped-p1
e2e_key - Left
sleep 0.5
e2e_shot back-p3
[ "$(shot_sum p1)" != "$(shot_sum p2)" ] || e2e_fail "Right did not change the picture"
[ "$(shot_sum p2)" != "$(shot_sum p3)" ] || e2e_fail "the second Right did not change the picture"
[ "$(shot_sum wrapped-p1)" = "$(shot_sum p1)" ] || e2e_fail "the walk did not wrap to the first picture"
[ "$(shot_sum back-p3)" = "$(shot_sum p3)" ] || e2e_fail "Left did not step back to the last picture"
e2e_expect_windows_of "$pid" 2 "the viewer went away while stepping"

e2e_log "Esc closes the viewer"
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "Esc did not close the viewer"

e2e_log "Enter closes the viewer too"
e2e_key "$main" v
e2e_expect_windows_of "$pid" 2 "V did not open the viewer again"
sleep 0.5
e2e_key - Return
e2e_expect_windows_of "$pid" 1 "Enter did not close the viewer"
e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
