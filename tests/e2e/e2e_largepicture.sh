#!/usr/bin/env bash
# Large photos in the viewer: a 47-megapixel progressive JPEG with colour at full resolution, whose
# decode keeps 282 MB of coefficients, and a 72-megapixel TIFF stored as one compressed strip, each
# opens over the main window as any picture does, with no notice that it was not read in front of
# it, with its size in the viewer's labels, and showing its picture: four quadrants of their own
# colours, each found where the fitted picture has it on the screen. The labels are read through the
# desktop's accessibility bus, a private one, as a screen reader reads them.
source "$(dirname "$0")/lib.sh"

pics=$E2E_TMP/vol1/Large
mkdir -p "$pics"
# Each picture is four quadrants of one colour each (red, green above blue, yellow), so that the
# files stay small and a picture shown black, garbled, turned or mirrored is told from the right one:
# the JPEG written as PPM and turned into JPEG, the TIFF's one strip deflated row by row.
quadrants="200 40 40  40 180 60  40 60 200  220 200 40"
w=8400 h=5600
tw=10392 th=6928
python3 - "$pics" "$w" "$h" "$tw" "$th" $quadrants <<'PY'
import struct, sys, zlib
folder, w, h, tw, th = sys.argv[1], *map(int, sys.argv[2:6])
q = [bytes(map(int, sys.argv[6 + 3 * i:9 + 3 * i])) for i in range(4)]
def rows(w, h):
    top = q[0] * (w // 2) + q[1] * (w - w // 2)
    bottom = q[2] * (w // 2) + q[3] * (w - w // 2)
    return (top if y < h // 2 else bottom for y in range(h))
with open(folder + "/a-large.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h))
    for row in rows(w, h):
        f.write(row)
packer = zlib.compressobj(6)
strip = b"".join(packer.compress(row) for row in rows(tw, th)) + packer.flush()
# Header, the strip, then the directory with the bits per sample after it.
entries = [(256, 4, 1, tw), (257, 4, 1, th), (258, 3, 3, None), (259, 3, 1, 8), (262, 3, 1, 2),
           (273, 4, 1, 8), (277, 3, 1, 3), (278, 4, 1, th), (279, 4, 1, len(strip))]
ifd = 8 + len(strip) + (len(strip) & 1)
bits = ifd + 2 + 12 * len(entries) + 4
out = bytearray(b"II*\0" + struct.pack("<I", ifd) + strip + b"\0" * (len(strip) & 1))
out += struct.pack("<H", len(entries))
for tag, kind, count, value in entries:
    field = struct.pack("<I", bits) if value is None else struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
    out += struct.pack("<HHI", tag, kind, count) + field
out += struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8)
open(folder + "/b-strip.tif", "wb").write(out)
PY
cjpeg -progressive -sample 1x1 -quality 90 "$pics/a-large.ppm" >"$pics/a-large.jpg"
rm "$pics/a-large.ppm"

e2e_start_x

# The accessibility bus on a session bus of the scenario's own; the program reports to it as it
# would to a screen reader.
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || e2e_fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
E2E_PIDS+=("$(sed -n 2p <<<"$bus")")
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || e2e_fail "no at-spi-bus-launcher"
"$launcher" --launch-immediately >"$E2E_TMP/a11y.log" 2>&1 &
E2E_PIDS+=("$!")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Every text the program's windows show, one a line, from its accessibility tree.
cat >"$E2E_TMP/texts.py" <<'PY'
import ast, re, subprocess, sys
def gdbus(*args):
    return subprocess.run(["gdbus", "call", *args], capture_output=True, text=True, timeout=10).stdout.strip()
address = ast.literal_eval(gdbus("--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                                 "--method", "org.a11y.Bus.GetAddress"))[0]
def call(dest, path, method, *args):
    return gdbus("--address", address, "--dest", dest, "--object-path", path, "--method", method, *args)
def children(dest, path):
    # The first element of a list names its type, the rest do not.
    return re.findall(r"\('([^']+)', (?:objectpath )?'([^']+)'\)", call(dest, path, "org.a11y.atspi.Accessible.GetChildren"))
def name(dest, path):
    m = re.match(r"^\(<(.*)>,\)$", call(dest, path, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name"), re.S)
    return ast.literal_eval(m.group(1)) if m else ""
def walk(dest, path, depth):
    text = name(dest, path)
    if text:
        print(text)
    if depth < 12:
        for d, p in children(dest, path):
            walk(d, p, depth + 1)
for d, p in children("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"):
    walk(d, p, 0)
PY
texts() {
    python3 "$E2E_TMP/texts.py"
}

e2e_start_app
e2e_wait_window
main=$E2E_WID
pid=$E2E_APP_PID

# The viewer lies exactly over the main window; a notice would be a small window of its own. Its
# value column is one label of all the values, the size among them.
expect_shown() {
    local name=$1 size=$2 wid i
    e2e_shot "$name"
    for wid in $(xdotool search --onlyvisible --pid "$pid"); do
        [ "$(e2e_geometry "$wid")" = "$(e2e_geometry "$main")" ] || e2e_fail "$name: a window other than the viewer is open: $(e2e_geometry "$wid")"
    done
    expect_quadrants "$name"
    for i in $(seq 1 20); do
        texts | grep -qF "$size" && return 0
        sleep 0.5
    done
    texts >"$E2E_ART/$E2E_NAME-$name-texts.txt" || true
    e2e_fail "$name: no label reads $size (texts in $E2E_ART/$E2E_NAME-$name-texts.txt)"
}

# The picture is drawn centred across the viewer and 100 pixels above its middle, fitted within
# 500 x 333 pixels (the default imagesize, and the window less its 300-pixel margin): a point 100
# pixels to either side and 60 above or below that centre lies well inside each quadrant. JPEG and
# the fit's resampling may move a colour by a few steps, never by 40.
expect_quadrants() {
    local name=$1 x y ww wh cx cy
    read -r x y ww wh <<<"$(e2e_geometry "$main")"
    cx=$((x + ww / 2)) cy=$((y + wh / 2 - 100))
    local seen want=($quadrants) i=0 r g b
    seen=$(e2e_shot_pixels "$name" $((cx - 100)),$((cy - 60)) $((cx + 100)),$((cy - 60)) \
        $((cx - 100)),$((cy + 60)) $((cx + 100)),$((cy + 60)))
    while read -r r g b; do
        if (( (r - want[i]) ** 2 > 1600 || (g - want[i + 1]) ** 2 > 1600 || (b - want[i + 2]) ** 2 > 1600 )); then
            e2e_fail "$name: quadrant $((i / 3 + 1)) of the picture reads $r $g $b, not ${want[*]:i:3} (all four: $(tr '\n' ';' <<<"$seen"))"
        fi
        i=$((i + 3))
    done <<<"$seen"
    [ "$i" -eq 12 ] || e2e_fail "$name: read $((i / 3)) of the picture's four quadrants"
}

e2e_log "V on the large JPEG opens the viewer over the main window, its size in the labels"
e2e_key "$main" Down
sleep 0.5
e2e_key "$main" Tab Down v
e2e_expect_windows_of "$pid" 2 "V opened no viewer"
sleep 1
expect_shown jpeg "$w x $h"

e2e_log "Right steps to the one-strip TIFF, shown the same way"
e2e_key - Right
sleep 2
expect_shown tiff "$tw x $th"

e2e_log "Esc closes the viewer"
e2e_key - Escape
e2e_expect_windows_of "$pid" 1 "Esc did not close the viewer"
e2e_key "$main" alt+f x
e2e_wait_exit "$pid" || e2e_fail "exit failed"
e2e_log "passed"
