#!/usr/bin/env python3
"""Draws the wizard's pictures and icons (standard library only).

    python3 resources/art/draw.py            # writes the files beside this script
    python3 resources/art/draw.py --png packaging/linux/icons   # the desktop icons (PNG)

BG00.bmp and CAUTION.bmp (160 x 270) are the pages' side pictures, LOGO.bmp (150 x 46)
the product logo in the page header; PAGEICON, SECURITYICON, BUSYICON and KEYICON are
the 32 x 32 icons of the pages, the security page, the busy window and the password
prompt; MAINICON is the program's icon (16 to 256 pixels). Every shape is drawn at four times the size and
averaged down, so edges are smooth. The output is the same on every run.

Each picture is drawn a second time at twice the size, from the same shapes, for screens
at 200 % (NAME@2x.bmp / NAME@2x.ico); the program picks those where it draws at 2x.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # supersampling factor
SCALE = 1  # output pixels per picture pixel: 1, or 2 for the 2x pictures


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        # Drawing coordinates stay in picture pixels; the output has SCALE times as many.
        self.w, self.h = width, height
        self.k = SS * SCALE
        self.ow, self.oh = width * SCALE, height * SCALE
        self.W, self.H = width * self.k, height * self.k
        self.px = [list(background) for _ in range(self.W * self.H)]

    # ---- primitives, in picture pixels (floats allowed) ----
    def _blend(self, i, color):
        r, g, b, a = color
        if a >= 255:
            self.px[i] = [r, g, b, 255]
            return
        d = self.px[i]
        fa = a / 255.0
        out_a = fa + d[3] / 255.0 * (1 - fa)
        if out_a <= 0:
            return
        for k, c in enumerate((r, g, b)):
            d[k] = round((c * fa + d[k] * (d[3] / 255.0) * (1 - fa)) / out_a)
        d[3] = round(out_a * 255)

    def shape(self, bbox, inside, color):
        """Paints every subpixel centre (x, y) in bbox for which inside(x, y) holds;
        color is an RGBA tuple or a function of (x, y) giving one."""
        x0, y0, x1, y1 = bbox
        k = self.k
        X0, Y0 = max(0, int(x0 * k)), max(0, int(y0 * k))
        X1, Y1 = min(self.W, int(math.ceil(x1 * k))), min(self.H, int(math.ceil(y1 * k)))
        for Y in range(Y0, Y1):
            y = (Y + 0.5) / k
            row = Y * self.W
            for X in range(X0, X1):
                x = (X + 0.5) / k
                if inside(x, y):
                    self._blend(row + X, color(x, y) if callable(color) else color)

    def rect(self, x0, y0, x1, y1, color, radius=0.0):
        def inside(x, y):
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.shape((x0, y0, x1, y1), inside, color)

    def ellipse(self, cx, cy, rx, ry, color, inner=0.0):
        def inside(x, y):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            return d <= 1 and (inner <= 0 or d >= inner ** 2)
        self.shape((cx - rx, cy - ry, cx + rx, cy + ry), inside, color)

    def polygon(self, points, color):
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i in range(len(points)):
                (xi, yi), (xj, yj) = points[i], points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.shape((min(xs), min(ys), max(xs), max(ys)), inside, color)

    def stroke(self, points, width, color):
        """A polyline with round ends and joins."""
        half = width / 2.0
        segs = list(zip(points, points[1:])) or [(points[0], points[0])]
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def dist2(x, y, a, b):
            (ax, ay), (bx, by) = a, b
            dx, dy = bx - ax, by - ay
            L = dx * dx + dy * dy
            t = 0 if L == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / L))
            return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2

        def inside(x, y):
            return any(dist2(x, y, a, b) <= half * half for a, b in segs)
        self.shape((min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half), inside, color)

    def arc(self, cx, cy, r, width, start_deg, end_deg, color):
        pts = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
               for a in frange(start_deg, end_deg, 6)]
        self.stroke(pts, width, color)

    # ---- output ----
    def pixels(self):
        """Averaged down to picture size: rows of RGBA tuples, top row first."""
        out = []
        n = SS * SS
        for y in range(self.oh):
            row = []
            for x in range(self.ow):
                acc = [0, 0, 0, 0]
                for sy in range(SS):
                    base = (y * SS + sy) * self.W + x * SS
                    for sx in range(SS):
                        p = self.px[base + sx]
                        a = p[3]
                        acc[0] += p[0] * a
                        acc[1] += p[1] * a
                        acc[2] += p[2] * a
                        acc[3] += a
                if acc[3]:
                    row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                                round(acc[3] / n)))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def frange(a, b, step):
    n = max(1, int(abs(b - a) / step))
    return [a + (b - a) * i / n for i in range(n + 1)]


def vgradient(y0, y1, c0, c1):
    def color(x, y):
        t = min(1.0, max(0.0, (y - y0) / float(y1 - y0)))
        return tuple(round(c0[k] + (c1[k] - c0[k]) * t) for k in range(3)) + (255,)
    return color


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, a in row:
            # Opaque pictures: anything left transparent shows white.
            f = a / 255.0
            line += bytes((round(b * f + 255 * (1 - f)), round(g * f + 255 * (1 - f)), round(r * f + 255 * (1 - f))))
        line += b"\0" * (stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def icon_image(rows):
    h, w = len(rows), len(rows[0])
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + xor + mask


def write_ico(path, images):
    """images: list of pixel rows of each size."""
    head = struct.pack("<HHH", 0, 1, len(images))
    blobs = [icon_image(rows) for rows in images]
    offset = 6 + 16 * len(images)
    entries = b""
    for rows, blob in zip(images, blobs):
        w, h = len(rows[0]), len(rows)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(head + entries + b"".join(blobs))


# ---- colours ------------------------------------------------------------------------
NAVY = (22, 52, 110, 255)
BLUE = (40, 110, 200, 255)
SKY = (120, 180, 235, 255)
WHITE = (255, 255, 255, 255)
SILVER = (214, 220, 228, 255)
GREY = (120, 128, 140, 255)
DARK = (52, 58, 70, 255)
GREEN = (60, 200, 90, 255)
ORANGE = (245, 140, 30, 255)
YELLOW = (250, 205, 40, 255)
GOLD = (220, 170, 40, 255)


def draw_pc(c, x, y, s=1.0):
    """A desktop PC: monitor with a window on its screen, stand and keyboard."""
    c.rect(x, y, x + 70 * s, y + 52 * s, DARK, radius=4 * s)
    c.rect(x + 4 * s, y + 4 * s, x + 66 * s, y + 46 * s, vgradient(y, y + 46 * s, (70, 140, 220), (25, 75, 160)))
    c.rect(x + 12 * s, y + 12 * s, x + 50 * s, y + 36 * s, (240, 244, 250, 255), radius=1.5 * s)
    c.rect(x + 12 * s, y + 12 * s, x + 50 * s, y + 17 * s, NAVY)
    for i in range(3):
        c.rect(x + 16 * s, y + (21 + 5 * i) * s, x + (40 - 6 * i) * s, y + (23 + 5 * i) * s, SKY)
    c.polygon([(x + 28 * s, y + 52 * s), (x + 42 * s, y + 52 * s), (x + 46 * s, y + 62 * s), (x + 24 * s, y + 62 * s)], GREY)
    c.rect(x + 16 * s, y + 61 * s, x + 54 * s, y + 65 * s, DARK, radius=1.5 * s)
    c.polygon([(x + 4 * s, y + 70 * s), (x + 68 * s, y + 70 * s), (x + 74 * s, y + 82 * s), (x - 2 * s, y + 82 * s)], SILVER)
    for row in range(3):
        for col in range(9):
            kx = x + (4 + col * 7 + row * 1.0) * s
            ky = y + (72 + row * 3.3) * s
            c.rect(kx, ky, kx + 5 * s, ky + 2.2 * s, GREY, radius=0.5 * s)


def draw_base(c, x, y, s=1.0):
    """The base station standing upright: body, antenna, status lamps, stand."""
    c.stroke([(x + 26 * s, y + 10 * s), (x + 30 * s, y - 22 * s)], 3.5 * s, DARK)
    c.ellipse(x + 30 * s, y - 23 * s, 3 * s, 3 * s, DARK)
    c.rect(x, y, x + 34 * s, y + 74 * s, vgradient(y, y + 74 * s, (250, 251, 253), (190, 200, 214)), radius=6 * s)
    c.rect(x + 4 * s, y + 8 * s, x + 30 * s, y + 20 * s, NAVY, radius=2 * s)
    for i, col in enumerate((GREEN, GREEN, ORANGE, GREEN)):
        c.ellipse(x + 9 * s, y + (30 + 9 * i) * s, 2.2 * s, 2.2 * s, col)
        c.rect(x + 14 * s, y + (29 + 9 * i) * s, x + 27 * s, y + (31 + 9 * i) * s, GREY, radius=1 * s)
    c.rect(x - 4 * s, y + 72 * s, x + 38 * s, y + 78 * s, DARK, radius=2.5 * s)


def draw_waves(c, cx, cy, color, radii, start, end, width):
    for r in radii:
        c.arc(cx, cy, r, width, start, end, color)


def side_background(c, top, bottom):
    c.rect(0, 0, c.w, c.h, vgradient(0, c.h, top, bottom))
    c.ellipse(80, 236, 92, 22, (255, 255, 255, 110))


def draw_bg00():
    c = Canvas(160, 270)
    side_background(c, (196, 222, 248), (246, 250, 255))
    for i in range(7):  # soft light rays from the top left
        a = math.radians(-20 - i * 11)
        c.stroke([(0, 0), (240 * math.cos(a), -240 * math.sin(a))], 8, (255, 255, 255, 60))
    draw_base(c, 104, 112, 1.0)
    draw_waves(c, 121, 96, BLUE, (12, 20, 28), 120, 200, 2.6)
    draw_pc(c, 10, 140, 0.95)
    # The LAN cable from the PC to the base.
    c.stroke([(70, 215), (92, 222), (112, 212), (118, 192)], 2.5, (80, 90, 110, 255))
    c.ellipse(40, 60, 22, 22, (255, 255, 255, 170))
    c.ellipse(40, 60, 16, 16, BLUE, inner=0.0)
    c.stroke([(32, 60), (38, 67), (50, 52)], 4, WHITE)  # a tick: everything set up
    return c


def draw_caution():
    c = Canvas(160, 270)
    side_background(c, (252, 236, 196), (255, 251, 240))
    tri = [(80, 22), (146, 138), (14, 138)]
    c.polygon([(80, 14), (154, 143), (6, 143)], (60, 50, 30, 255))
    c.polygon(tri, YELLOW)
    c.rect(74, 54, 86, 106, (40, 34, 20, 255), radius=5)
    c.ellipse(80, 121, 7, 7, (40, 34, 20, 255))
    draw_base(c, 62, 168, 0.72)
    c.stroke([(40, 190), (50, 180), (40, 170)], 3, ORANGE)
    c.stroke([(120, 190), (110, 180), (120, 170)], 3, ORANGE)
    return c


def letter_strokes(ch, x, y, w, h):
    """Centre lines of the logo's letters in the box (x, y, w, h)."""
    L, R, T, B, M = x, x + w, y, y + h, y + h / 2
    if ch == "V":
        return [[(L, T), ((L + R) / 2, B), (R, T)]]
    if ch == "A":
        return [[(L, B), ((L + R) / 2, T), (R, B)], [(L + w * 0.24, y + h * 0.66), (R - w * 0.24, y + h * 0.66)]]
    if ch == "R":
        bowl = [(L, T), (R - w * 0.3, T)] + [
            (R - w * 0.3 + w * 0.3 * math.cos(math.radians(a)), (T + M) / 2 - (M - T) / 2 * math.sin(math.radians(a)))
            for a in frange(90, -90, 10)] + [(L, M)]
        return [[(L, B), (L, T)], bowl, [(L + w * 0.45, M), (R, B)]]
    if ch == "N":
        return [[(L, B), (L, T), (R, B), (R, T)]]
    if ch == "X":
        return [[(L, T), (R, B)], [(R, T), (L, B)]]
    return []


def draw_logo():
    c = Canvas(150, 46, WHITE)
    # The mark: a base with three waves.
    c.rect(6, 17, 20, 38, BLUE, radius=3)
    c.ellipse(13, 23, 2, 2, WHITE)
    draw_waves(c, 13, 14, ORANGE, (6, 11), 35, 145, 2.4)
    x, top, h, w, gap, pen = 28, 12, 22, 13.5, 5.0, 3.6
    for ch in "VARNOX":
        if ch == "O":
            c.ellipse(x + w / 2, top + h / 2, w / 2 + pen / 2, h / 2 + pen / 2, NAVY, inner=0.0)
            c.ellipse(x + w / 2, top + h / 2, w / 2 - pen / 2, h / 2 - pen / 2, WHITE)
        else:
            for line in letter_strokes(ch, x, top, w, h):
                c.stroke(line, pen, NAVY)
        x += w + gap
    c.rect(28, 39, 142, 41, ORANGE, radius=1)
    return c


def icon_gear():
    c = Canvas(32, 32)
    c.ellipse(16, 16, 15, 15, vgradient(1, 31, (70, 140, 225), (25, 70, 160)))
    teeth = []
    for i in range(16):
        a = math.radians(i * 22.5)
        r = 11.5 if i % 2 == 0 else 8.5
        teeth.append((16 + r * math.cos(a - 0.2), 16 + r * math.sin(a - 0.2)))
        teeth.append((16 + r * math.cos(a + 0.2), 16 + r * math.sin(a + 0.2)))
    c.polygon(teeth, WHITE)
    c.ellipse(16, 16, 3.6, 3.6, (45, 100, 190, 255))
    return c


def icon_shield():
    c = Canvas(32, 32)
    outline = [(16, 1.5), (29, 6), (28, 17), (16, 30.5), (4, 17), (3, 6)]
    c.polygon(outline, (30, 60, 130, 255))
    c.polygon([(16, 4), (26.5, 7.8), (25.7, 16.5), (16, 27.5), (6.3, 16.5), (5.5, 7.8)],
              vgradient(4, 28, (80, 150, 230), (30, 80, 170)))
    c.ellipse(16, 13, 3.6, 3.6, GOLD)
    c.polygon([(14, 14), (18, 14), (19.5, 22), (12.5, 22)], GOLD)
    return c


def icon_busy():
    c = Canvas(32, 32)
    c.rect(12, 11, 24, 31, vgradient(11, 31, (252, 252, 255), (185, 195, 210)), radius=2.5)
    c.rect(12, 11, 24, 31, (0, 0, 0, 0))
    c.stroke([(20, 12), (22, 4)], 2, DARK)
    c.rect(14.5, 14, 21.5, 17.5, NAVY, radius=1)
    c.ellipse(16, 21, 1.4, 1.4, GREEN)
    c.ellipse(16, 25, 1.4, 1.4, ORANGE)
    draw_waves(c, 8, 14, BLUE, (3.5, 7), 100, 200, 1.8)
    c.rect(12, 11, 24, 31, (0, 0, 0, 0))
    return c


def icon_key():
    c = Canvas(32, 32)
    c.ellipse(10, 11, 8.5, 8.5, (150, 105, 15, 255))
    c.ellipse(10, 11, 7, 7, GOLD)
    c.ellipse(8.5, 9.5, 2.4, 2.4, (150, 105, 15, 255))
    c.stroke([(15, 16), (28, 29)], 4.6, (150, 105, 15, 255))
    c.stroke([(15, 16), (28, 29)], 2.6, GOLD)
    c.stroke([(23, 24), (20, 27)], 3, GOLD)
    c.stroke([(26.5, 27.5), (24, 30)], 3, GOLD)
    return c


def icon_main(size):
    c = Canvas(size, size)
    s = size / 32.0
    c.rect(1 * s, 1 * s, 31 * s, 31 * s, vgradient(0, size, (70, 140, 225), (25, 70, 160)), radius=6 * s)
    c.rect(11 * s, 10 * s, 21 * s, 28 * s, WHITE, radius=2 * s)
    c.rect(13 * s, 13 * s, 19 * s, 16 * s, NAVY, radius=0.8 * s)
    c.ellipse(14.5 * s, 20 * s, 1.3 * s, 1.3 * s, GREEN)
    c.ellipse(14.5 * s, 24 * s, 1.3 * s, 1.3 * s, ORANGE)
    draw_waves(c, 16 * s, 9 * s, WHITE, (4 * s, 8 * s), 35, 145, 1.8 * s)
    return c


def write_png(path, rows):
    """RGBA, 8 bits a channel, no time stamp: the same picture gives the same bytes."""
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw_all(out, suffix):
    write_bmp(out(f"BG00{suffix}.bmp"), draw_bg00().pixels())
    write_bmp(out(f"CAUTION{suffix}.bmp"), draw_caution().pixels())
    write_bmp(out(f"LOGO{suffix}.bmp"), draw_logo().pixels())
    write_ico(out(f"PAGEICON{suffix}.ico"), [icon_gear().pixels()])
    write_ico(out(f"SECURITYICON{suffix}.ico"), [icon_shield().pixels()])
    write_ico(out(f"BUSYICON{suffix}.ico"), [icon_busy().pixels()])
    write_ico(out(f"KEYICON{suffix}.ico"), [icon_key().pixels()])


def main():
    global SCALE
    here = os.path.dirname(os.path.abspath(__file__))
    out = lambda name: os.path.join(here, name)
    if len(sys.argv) == 3 and sys.argv[1] == "--png":
        # The larger desktop icon sizes, up to 256 pixels, each drawn at its size.
        # 16, 32 and 48 come from MAINICON.ico itself.
        for size in (24, 64, 128, 256):
            write_png(os.path.join(sys.argv[2], f"vxsyswiz-{size}.png"), icon_main(size).pixels())
        return
    SCALE = 1
    draw_all(out, "")
    # 32, 16 and 48 first, in that order (the Debian package takes those by their place);
    # 64 and 256 for screens at 200 % and the large icons of a file manager.
    write_ico(out("MAINICON.ico"), [icon_main(size).pixels() for size in (32, 16, 48, 64, 256)])
    SCALE = 2
    draw_all(out, "@2x")


if __name__ == "__main__":
    main()
