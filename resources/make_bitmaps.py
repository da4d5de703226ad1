#!/usr/bin/python3
"""Draws the installer's pictures as 24-bit .bmp files next to this script: the side picture,
the banner and the four button pictures. Run it again after changing a picture; the .bmp files
are kept in the repository so that a build needs no Python."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FACE = (240, 240, 240)  # button face behind the button pictures


def write_bmp(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b) with y = 0 at the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((max(0, min(255, int(b))), max(0, min(255, int(g))), max(0, min(255, int(r)))))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    bits = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    data = b"BM" + struct.pack("<IHHI", 14 + len(header) + len(bits), 0, 0, 14 + len(header)) + header + bits
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def supersampled(shape, background, size, samples=4):
    """A pixel function whose colour is shape(u, v) (u, v in 0..1, None = background) averaged
    over samples x samples points."""
    def pixel(x, y):
        acc = [0.0, 0.0, 0.0]
        for sy in range(samples):
            for sx in range(samples):
                u = (x + (sx + 0.5) / samples) / size
                v = (y + (sy + 0.5) / samples) / size
                c = shape(u, v) or background
                for i in range(3):
                    acc[i] += c[i]
        n = samples * samples
        return tuple(a / n for a in acc)
    return pixel


def near_segment(u, v, a, b, width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return math.hypot(u - px, v - py) <= width / 2


def side(x, y, w=86, h=172):
    top, bottom = (22, 64, 128), (40, 150, 170)
    c = mix(top, bottom, y / (h - 1))
    for cx, cy, r, a in ((0.2, 0.25, 0.35, 0.10), (0.85, 0.55, 0.45, 0.08), (0.35, 0.85, 0.3, 0.12)):
        d = math.hypot(x / w - cx, (y / h - cy) * h / w)
        if d < r:
            c = mix(c, (255, 255, 255), a * (1 - d / r) + a)
    return c


def banner(x, y, w=280, h=26):
    # The title and subtitle lines start a third in: the left part carries the emblem, the rest
    # stays light for dark text.
    light = mix((255, 255, 255), (226, 236, 246), x / (w - 1))
    if x < 75:
        d = math.hypot(x - 24, y - h / 2)
        if d < 10:
            return mix((22, 64, 128), (40, 150, 170), (y - h / 2 + 10) / 20)
        if d < 11:
            return mix(light, (22, 64, 128), 11 - d)
    return light


def check_mark(u, v):
    if near_segment(u, v, (0.18, 0.52), (0.42, 0.76), 0.16) or near_segment(u, v, (0.42, 0.76), (0.84, 0.26), 0.16):
        return (34, 139, 34)
    return None


def cross(u, v):
    if near_segment(u, v, (0.22, 0.22), (0.78, 0.78), 0.16) or near_segment(u, v, (0.78, 0.22), (0.22, 0.78), 0.16):
        return (200, 40, 40)
    return None


def folder(u, v):
    if 0.12 <= u <= 0.45 and 0.2 <= v <= 0.32:
        return (214, 160, 40)
    if 0.12 <= u <= 0.88 and 0.3 <= v <= 0.8:
        return (236, 190, 70) if v > 0.36 else (214, 160, 40)
    return None


def arrow(u, v):
    d = math.hypot(u - 0.5, v - 0.5)
    angle = math.degrees(math.atan2(v - 0.5, u - 0.5)) % 360
    if 0.24 <= d <= 0.38 and not (300 <= angle <= 360):
        return (30, 90, 190)
    # the arrow head at the gap
    if near_segment(u, v, (0.86, 0.26), (0.86, 0.52), 0.12) or near_segment(u, v, (0.86, 0.52), (0.60, 0.52), 0.12):
        return (30, 90, 190)
    return None


def main():
    write_bmp("side.bmp", 86, 172, side)
    write_bmp("banner.bmp", 280, 26, banner)
    for name, shape in (("button_ok.bmp", check_mark), ("button_cancel.bmp", cross),
                        ("button_browse.bmp", folder), ("button_retry.bmp", arrow)):
        write_bmp(name, 32, 32, supersampled(shape, FACE, 32))


if __name__ == "__main__":
    main()
