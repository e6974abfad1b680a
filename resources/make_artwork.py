#!/usr/bin/env python3
"""Draws the program's icon and pictures (Python standard library only, so the output is the same on
every machine) and writes them beside this script:

  Tarvik.ico      the program's icon: a syringe, one 48 x 48 image with alpha
  HeaderIcon.bmp  the icon picture of the main window's header, 40 x 40
  Like.bmp        the header's Like button, 60 x 23
  Tweet.bmp       the header's Tweet button, 60 x 23
  Logo.bmp        the publisher's logo of the about box, 154 x 31, dark blue on a transparent ground
  Facebook.bmp    the about box's round Facebook icon, 32 x 32
  Twitter.bmp     the about box's round Twitter icon, 32 x 32

The bitmaps are 32-bit with a straight (not premultiplied) alpha channel.
  python3 resources/make_artwork.py [--preview DIR]   also writes PNG copies to DIR for looking at
"""
import math
import os
import struct
import sys
import zlib

SUPERSAMPLE = 4  # samples per pixel along each axis


# ---------------------------------------------------------------- shapes: inside tests in design units
class Shape:
    def __init__(self, bbox):
        self.bbox = bbox  # (x0, y0, x1, y1)

    def inside(self, x, y):
        raise NotImplementedError


class Polygon(Shape):
    def __init__(self, points):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        super().__init__((min(xs), min(ys), max(xs), max(ys)))
        self.points = points

    def inside(self, x, y):
        hit = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        super().__init__((cx - rx, cy - ry, cx + rx, cy + ry))
        self.c = (cx, cy, rx, ry)

    def inside(self, x, y):
        cx, cy, rx, ry = self.c
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


class RoundRect(Shape):
    def __init__(self, x0, y0, x1, y1, r=0.0):
        super().__init__((x0, y0, x1, y1))
        self.r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)

    def inside(self, x, y):
        x0, y0, x1, y1 = self.bbox
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        r = self.r
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


class Strokes(Shape):
    """Line segments drawn with round ends: a point is inside when it is within width/2 of a segment."""

    def __init__(self, segments, width):
        self.r = width / 2.0
        self.segments = []
        for (ax, ay), (bx, by) in segments:
            box = (min(ax, bx) - self.r, min(ay, by) - self.r, max(ax, bx) + self.r, max(ay, by) + self.r)
            self.segments.append((ax, ay, bx, by, box))
        super().__init__((min(s[4][0] for s in self.segments), min(s[4][1] for s in self.segments),
                          max(s[4][2] for s in self.segments), max(s[4][3] for s in self.segments)))

    def inside(self, x, y):
        r2 = self.r * self.r
        for ax, ay, bx, by, (x0, y0, x1, y1) in self.segments:
            if x < x0 or x > x1 or y < y0 or y > y1:
                continue
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            px, py = ax + t * dx - x, ay + t * dy - y
            if px * px + py * py <= r2:
                return True
        return False


class Difference(Shape):
    def __init__(self, a, b):
        super().__init__(a.bbox)
        self.a, self.b = a, b

    def inside(self, x, y):
        return self.a.inside(x, y) and not self.b.inside(x, y)


class Transformed(Shape):
    """A shape drawn in its own frame: scaled, then rotated by degrees about the origin, then moved."""

    def __init__(self, shape, dx=0.0, dy=0.0, degrees=0.0, scale=1.0):
        self.shape, self.dx, self.dy, self.scale = shape, dx, dy, scale
        a = math.radians(degrees)
        self.cos, self.sin = math.cos(a), math.sin(a)
        x0, y0, x1, y1 = shape.bbox
        corners = [self.forward(px, py) for px in (x0, x1) for py in (y0, y1)]
        super().__init__((min(c[0] for c in corners), min(c[1] for c in corners),
                          max(c[0] for c in corners), max(c[1] for c in corners)))

    def forward(self, x, y):
        x, y = x * self.scale, y * self.scale
        return (x * self.cos - y * self.sin + self.dx, x * self.sin + y * self.cos + self.dy)

    def inside(self, x, y):
        x, y = x - self.dx, y - self.dy
        x, y = x * self.cos + y * self.sin, -x * self.sin + y * self.cos
        return self.shape.inside(x / self.scale, y / self.scale)


class Group(Shape):
    def __init__(self, shapes):
        super().__init__((min(s.bbox[0] for s in shapes), min(s.bbox[1] for s in shapes),
                          max(s.bbox[2] for s in shapes), max(s.bbox[3] for s in shapes)))
        self.shapes = shapes

    def inside(self, x, y):
        return any(s.bbox[0] <= x <= s.bbox[2] and s.bbox[1] <= y <= s.bbox[3] and s.inside(x, y)
                   for s in self.shapes)


def arc(cx, cy, rx, ry, start, end, steps=24):
    """Points along an ellipse from angle start to end in degrees (y grows downwards)."""
    pts = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def polyline(points):
    return list(zip(points[:-1], points[1:]))


# ---------------------------------------------------------------- a small stroke font
# Units: capital height 7, x-height 5; y grows downwards, 0 at the top of capitals, 7 on the baseline.
def _glyphs():
    g = {}
    g['L'] = (4.4, [[(0, 0), (0, 7), (4.4, 7)]])
    g['i'] = (0.0, [[(0, 2.2), (0, 7)], [(0, 0.3), (0, 0.4)]])
    g['k'] = (3.6, [[(0, 0), (0, 7)], [(3.4, 2.2), (0, 5.0)], [(1.3, 3.9), (3.6, 7)]])
    g['e'] = (4.2, [[(0.1, 4.6), (4.2, 4.6)] + arc(2.15, 4.6, 2.05, 2.4, 0, -300)])
    g['T'] = (5.0, [[(0, 0), (5, 0)], [(2.5, 0), (2.5, 7)]])
    g['w'] = (5.2, [[(0, 2.2), (1.25, 7), (2.6, 3.0), (3.95, 7), (5.2, 2.2)]])
    g['t'] = (2.6, [[(0.9, 0.6), (0.9, 6.0)] + arc(2.2, 6.0, 1.3, 1.0, 180, 90, 8), [(0, 2.4), (2.6, 2.4)]])
    g['Q'] = (5.6, [arc(2.8, 3.5, 2.8, 3.5, 0, 360, 40), [(3.3, 5.3), (5.6, 7.9)]])
    g['u'] = (3.8, [[(0, 2.2), (0, 5.1)] + arc(1.9, 5.1, 1.9, 1.9, 180, 0, 16), [(3.8, 2.2), (3.8, 7)]])
    g['o'] = (4.0, [arc(2.0, 4.6, 2.0, 2.4, 0, 360, 32)])
    g['r'] = (2.6, [[(0, 2.2), (0, 7)], arc(2.6, 5.0, 2.6, 2.7, 180, 265, 10)])
    g['v'] = (4.0, [[(0, 2.2), (2.0, 7), (4.0, 2.2)]])
    g['a'] = (3.9, [arc(1.95, 4.75, 1.95, 2.25, 0, 360, 32), [(3.9, 2.4), (3.9, 7)]])
    g['n'] = (3.8, [[(0, 2.2), (0, 7)], arc(1.9, 4.1, 1.9, 1.9, 180, 360, 16) + [(3.8, 7)]])
    return g


GLYPHS = _glyphs()


def text_shape(s, x, baseline, cap_height, weight, spacing=1.25):
    """The text s as strokes: left edge x, baseline y, capital height and stroke width in pixels."""
    k = cap_height / 7.0
    segments = []
    pen = x + weight / 2
    for ch in s:
        width, strokes = GLYPHS[ch]
        for stroke in strokes:
            pts = [(pen + px * k, baseline - (7 - py) * k) for px, py in stroke]
            segments += polyline(pts) if len(pts) > 1 else [(pts[0], pts[0])]
        pen += (width + spacing) * k + weight * 0.35
    return Strokes(segments, weight)


def text_width(s, cap_height, weight, spacing=1.25):
    k = cap_height / 7.0
    return sum((GLYPHS[ch][0] + spacing) * k + weight * 0.35 for ch in s) - spacing * k - weight * 0.35 + weight


# ---------------------------------------------------------------- rendering
def render(width, height, layers, scale=1.0, dx=0.0, dy=0.0):
    """layers: (shape, (r, g, b, a)) painted in order. Pixel (px, py) covers design units
    ((px - dx) / scale ...). Returns rows of (r, g, b, a) with straight alpha."""
    n = SUPERSAMPLE
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            x0, y0 = (px - dx) / scale, (py - dy) / scale
            x1, y1 = (px + 1 - dx) / scale, (py + 1 - dy) / scale
            live = [(s, c) for s, c in layers
                    if not (s.bbox[2] < x0 or s.bbox[0] > x1 or s.bbox[3] < y0 or s.bbox[1] > y1)]
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            if live:
                for oy in offsets:
                    for ox in offsets:
                        x, y = (px + ox - dx) / scale, (py + oy - dy) / scale
                        r = g = b = a = 0.0
                        for shape, (cr, cg, cb, ca) in live:
                            if shape.inside(x, y):
                                fa = ca / 255.0
                                r = cr * fa + r * (1 - fa)
                                g = cg * fa + g * (1 - fa)
                                b = cb * fa + b * (1 - fa)
                                a = fa + a * (1 - fa)
                        acc[0] += r
                        acc[1] += g
                        acc[2] += b
                        acc[3] += a
            total = n * n
            a = acc[3] / total
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(min(255.0, acc[i] / total / a))) for i in range(3)) +
                           (int(round(a * 255)),))
        rows.append(row)
    return rows


def content_box(rows):
    ys = [y for y, row in enumerate(rows) if any(p[3] for p in row)]
    xs = [x for row in rows for x, p in enumerate(row) if p[3]]
    return min(xs), min(ys), max(xs), max(ys)


# ---------------------------------------------------------------- file formats
def bgra_bottom_up(rows):
    out = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            out += bytes((b, g, r, a))
    return bytes(out)


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    pixels = bgra_bottom_up(rows)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 32, 0, len(pixels), 3780, 3780, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, 'wb') as f:
        f.write(header + info + pixels)


def write_ico(path, rows):
    h, w = len(rows), len(rows[0])
    pixels = bgra_bottom_up(rows)
    mask = bytes(((w + 31) // 32) * 4 * h)  # every pixel drawn; the alpha channel decides
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + pixels + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(image), 22)
    with open(path, 'wb') as f:
        f.write(directory + image)


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\x00' + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


# ---------------------------------------------------------------- the pictures
WHITE = (255, 255, 255, 255)
NAVY = (24, 44, 92, 255)
DARK_BLUE = (31, 43, 71, 255)
FACEBOOK_BLUE = (59, 89, 152, 255)
SKY_BLUE = (29, 161, 242, 255)


def syringe_layers():
    """A syringe in a 48 x 48 frame, needle to the lower left, plunger to the upper right."""
    outline = (28, 58, 112, 255)
    steel = (196, 204, 216, 255)
    parts = [
        (Strokes([((1.5, 24), (14, 24))], 3.2), outline),            # needle, outlined
        (Strokes([((1.8, 24), (14, 24))], 1.4), steel),
        (RoundRect(11.5, 20.5, 16, 27.5, 1), outline),                # hub
        (RoundRect(14.5, 16.5, 37, 31.5, 2.5), outline),              # barrel
        (RoundRect(16, 18, 35.5, 30, 1.5), (232, 244, 252, 255)),     # glass
        (RoundRect(16, 21.5, 27.5, 30, 1), (46, 184, 92, 255)),       # the cure inside
        (RoundRect(16, 21.5, 27.5, 23, 0.5), (120, 222, 150, 255)),   # its surface
        (Strokes([((x, 18), (x, 20.5)) for x in (19, 22.5, 26, 29.5, 33)], 0.9), outline),  # marks
        (RoundRect(27.5, 18, 30, 30, 0.8), (52, 58, 72, 255)),        # plunger seal
        (RoundRect(30, 22, 45, 26, 1), outline),                      # plunger rod
        (RoundRect(31, 23, 44, 25, 0.5), steel),
        (RoundRect(35.5, 12.5, 39, 35.5, 1.2), outline),              # finger flange
        (RoundRect(43.5, 16.5, 47, 31.5, 1.2), outline),              # thumb rest
        (Strokes([((17.5, 19.4), (26, 19.4))], 0.9), (255, 255, 255, 230)),  # shine on the glass
    ]
    turn = -45.0
    return [(Transformed(Transformed(s, -24, -24), 24, 24, turn), c) for s, c in parts]


def thumbs_up(x, y, k, colour):
    """A raised thumb, its frame's top-left at (x, y), k pixels per unit."""
    shapes = [
        RoundRect(0, 4.2, 2.2, 10, 0.5),            # cuff
        RoundRect(2.8, 4.2, 8.6, 10, 1.3),          # fist
        Strokes([((4.0, 4.8), (5.2, 0.9))], 2.0),  # thumb
    ]
    return [(Transformed(s, x, y, 0, k), colour) for s in shapes]


def bird(x, y, k, colour):
    """A small bird in flight facing right; frame 0..12 x 0..9, top-left at (x, y), k pixels per unit."""
    shapes = [
        Transformed(Ellipse(0, 0, 4.6, 3.0), 5.6, 5.6, -18),          # body
        Ellipse(9.0, 2.8, 2.1),                                        # head
        Polygon([(10.5, 1.6), (12.6, 1.2), (11.0, 3.4)]),             # beak
        Polygon([(1.8, 4.0), (5.2, 0.2), (6.8, 3.6)]),                # wing
        Polygon([(2.0, 5.2), (0.0, 3.4), (1.2, 6.6), (-0.4, 7.4), (3.2, 7.4)]),  # tail
    ]
    return [(Transformed(s, x, y, 0, k), colour) for s in shapes]


def like_button():
    layers = [(RoundRect(0, 0, 60, 23, 3.5), (41, 72, 135, 255)),
              (RoundRect(1, 1, 59, 22, 2.6), (66, 103, 178, 255)),
              (RoundRect(1, 1, 59, 11, 2.6), (76, 113, 188, 255))]
    layers += thumbs_up(6, 5.2, 1.25, WHITE)
    layers.append((text_shape('Like', 23, 16.5, 9.5, 1.7), WHITE))
    return render(60, 23, layers)


def tweet_button():
    layers = [(RoundRect(0, 0, 60, 23, 3.5), (21, 128, 200, 255)),
              (RoundRect(1, 1, 59, 22, 2.6), SKY_BLUE),
              (RoundRect(1, 1, 59, 11, 2.6), (52, 174, 246, 255))]
    layers += bird(4.2, 6.5, 1.08, WHITE)
    layers.append((text_shape('Tweet', 20.5, 16.5, 9.5, 1.6, spacing=0.9), WHITE))
    return render(60, 23, layers)


def facebook_icon():
    layers = [(Ellipse(16, 16, 15.6), FACEBOOK_BLUE),
              (Strokes(polyline([(17.6, 27.5), (17.6, 12)] + arc(22.2, 12, 4.6, 4.6, 180, 270, 10) +
                                [(23.6, 7.4)]), 3.4), WHITE),
              (Strokes([((13.2, 15.6), (22.2, 15.6))], 3.0), WHITE)]
    return render(32, 32, layers)


def twitter_icon():
    layers = [(Ellipse(16, 16, 15.6), SKY_BLUE)] + bird(7.3, 9.6, 1.45, WHITE)
    return render(32, 32, layers)


def logo():
    # The mark: a ring holding a tick, then the publisher's name.
    layers = [(Difference(Ellipse(13, 15.5, 12.5), Ellipse(13, 15.5, 9.2)), DARK_BLUE),
              (Strokes(polyline([(7.6, 15.8), (11.6, 20.0), (18.8, 10.4)]), 3.4), DARK_BLUE)]
    name = 'Quorvane'
    cap, weight = 18.5, 3.1
    x = 153.5 - text_width(name, cap, weight)
    layers.append((text_shape(name, x, 24.5, cap, weight), DARK_BLUE))
    return render(154, 31, layers)


def header_icon():
    """The icon drawn at 40 x 40, its syringe moved to sit in the 41 x 37 place the header gives it."""
    layers = syringe_layers()
    k = 40 / 48
    x0, y0, x1, y1 = content_box(render(40, 40, layers, k))
    return render(40, 40, layers, k, (41 - (x1 + 1 + x0)) / 2, (37 - (y1 + 1 + y0)) / 2)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    preview = None
    if len(sys.argv) == 3 and sys.argv[1] == '--preview':
        preview = sys.argv[2]
        os.makedirs(preview, exist_ok=True)
    pictures = {
        'Tarvik': render(48, 48, syringe_layers()),
        'HeaderIcon': header_icon(),
        'Like': like_button(),
        'Tweet': tweet_button(),
        'Logo': logo(),
        'Facebook': facebook_icon(),
        'Twitter': twitter_icon(),
    }
    for name, rows in pictures.items():
        if name == 'Tarvik':
            write_ico(os.path.join(here, name + '.ico'), rows)
        else:
            write_bmp(os.path.join(here, name + '.bmp'), rows)
        if preview:
            write_png(os.path.join(preview, name + '.png'), rows)


if __name__ == '__main__':
    main()
