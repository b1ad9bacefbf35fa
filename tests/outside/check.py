"""Pixel checks of window captures against a picture's PNG, for picture_window.sh.

  check.py view MAIN.png PICTURE.png        the large view (320 x 256 at 11,12) is the picture
  check.py blocks WINDOW.png PICTURE.png W H  the picture window (W x H) shows the picture at the
                                            largest whole multiple that fits, centred on 0x404040
  check.py same A.png B.png                 the two images have the same pixels
  check.py line WINDOW.png                  the picture window shows no picture: its background
                                            but for one line of text across its middle
  check.py plain MAIN.png                   the large view shows no picture: one colour throughout
"""
import subprocess
import sys

BACKGROUND = (0x40, 0x40, 0x40)


def pixels(path):
    """(width, height, rows of (r, g, b)) read through ImageMagick as binary PPM."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    body = data[at + 1:]
    rows = [[tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


def view(main, picture):
    _, _, window = pixels(main)
    width, height, expected = pixels(picture)
    for y in range(height):
        for x in range(width):
            if window[12 + y][11 + x] != expected[y][x]:
                sys.exit("large view pixel (%d,%d) is %s, expected %s" % (x, y, window[12 + y][11 + x], expected[y][x]))


def blocks(shot, picture, want_w, want_h):
    w, h, window = pixels(shot)
    pw, ph, expected = pixels(picture)
    if (w, h) != (want_w, want_h):
        sys.exit("the window is %d x %d, not %d x %d" % (w, h, want_w, want_h))
    m = max(1, min(w // pw, h // ph))
    left, top = (w - pw * m) // 2, (h - ph * m) // 2
    for y in range(h):
        row = window[y]
        py = y - top
        for x in range(w):
            px = x - left
            inside = 0 <= px < pw * m and 0 <= py < ph * m
            want = expected[py // m][px // m] if inside else BACKGROUND
            if row[x] != want:
                sys.exit("window pixel (%d,%d) is %s, expected %s (%dx at %d,%d)" % (x, y, row[x], want, m, left, top))


def line(shot):
    w, h, window = pixels(shot)
    band = range(h // 2 - 30, h // 2 + 30)
    text = 0
    for y in range(h):
        for x in range(w):
            if window[y][x] != BACKGROUND:
                if y not in band:
                    sys.exit("window pixel (%d,%d) is %s, outside the middle line" % (x, y, window[y][x]))
                text += 1
    if text == 0:
        sys.exit("the window shows nothing but its background")
def plain(main):
    _, _, window = pixels(main)
    colours = {window[12 + y][11 + x] for y in range(256) for x in range(320)}
    if len(colours) != 1:
        sys.exit("the large view holds %d colours, not one" % len(colours))


def same(a, b):
    if pixels(a) != pixels(b):
        sys.exit("%s and %s differ" % (a, b))


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "view":
        view(sys.argv[2], sys.argv[3])
    elif kind == "blocks":
        blocks(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif kind == "line":
        line(sys.argv[2])
    elif kind == "plain":
        plain(sys.argv[2])
    elif kind == "same":
        same(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown check " + kind)
