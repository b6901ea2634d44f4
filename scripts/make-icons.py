#!/usr/bin/env python3
"""Draws the program's pictures as 32 x 32 XPM files of the 16 classic colours with a
transparent background, into resources/icons/, and each once more at twice the size
(name@2x.xpm) for screens at a scale of 2: the same drawing on a 32-unit grid, with its
slopes, arrow heads and outlines worked out at the finer pixels rather than doubled. (The
icon the desktop shows for the program is resources/icons/torvi.svg; see export-icons.sh.)
Run from anywhere; the files are committed, so the build does not need Python."""

import math
import os

SIZE = 32

# The 16 colours of the classic palette, one XPM character each; '.' is transparent.
PALETTE = {
    "k": "#000000",  # black
    "m": "#800000",  # maroon
    "g": "#008000",  # green
    "o": "#808000",  # olive
    "n": "#000080",  # navy
    "p": "#800080",  # purple
    "t": "#008080",  # teal
    "s": "#C0C0C0",  # silver
    "d": "#808080",  # grey
    "r": "#FF0000",  # red
    "l": "#00FF00",  # lime
    "y": "#FFFF00",  # yellow
    "b": "#0000FF",  # blue
    "f": "#FF00FF",  # fuchsia
    "a": "#00FFFF",  # aqua
    "w": "#FFFFFF",  # white
}


class Picture:
    """A picture on a grid of SIZE x SIZE units, drawn at scale pixels a unit; with size,
    a picture of size x size pixels drawn in pixels."""

    def __init__(self, scale=1, size=None):
        self.scale = scale
        self.n = size if size is not None else SIZE * scale
        self.px = [["." for _ in range(self.n)] for _ in range(self.n)]

    def dot(self, x, y, c):
        """One pixel at pixel coordinates."""
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = c

    def set(self, x, y, c):
        """One grid unit: scale x scale pixels."""
        for py in range(y * self.scale, (y + 1) * self.scale):
            for px in range(x * self.scale, (x + 1) * self.scale):
                self.dot(px, py, c)

    def rect(self, x0, y0, x1, y1, fill, outline=None):
        """Fills the inclusive rectangle of units; an outline colour draws its border."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, outline if (outline and edge) else fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.set(x, y, c)

    def centres(self):
        """Every pixel with its centre in grid units."""
        for y in range(self.n):
            for x in range(self.n):
                yield x, y, (x + 0.5) / self.scale, (y + 0.5) / self.scale

    def polygon(self, points, c):
        """Fills every pixel whose centre lies inside the polygon (in grid units)."""
        n = len(points)
        for x, y, cx, cy in self.centres():
            inside = False
            for i in range(n):
                (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
                if (y1 > cy) != (y2 > cy):
                    xi = x1 + (cy - y1) * (x2 - x1) / (y2 - y1)
                    if cx < xi:
                        inside = not inside
            if inside:
                self.dot(x, y, c)

    def outline(self, fill_colours, c):
        """Draws c, one unit wide, on every transparent pixel next to one of fill_colours."""
        reach = [(dx, dy) for dx in range(-self.scale, self.scale + 1)
                 for dy in range(-self.scale, self.scale + 1)
                 if 0 < abs(dx) + abs(dy) <= self.scale]
        marks = []
        for y in range(self.n):
            for x in range(self.n):
                if self.px[y][x] != ".":
                    continue
                for dx, dy in reach:
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < self.n and 0 <= ny < self.n and self.px[ny][nx] in fill_colours:
                        marks.append((x, y))
                        break
        for x, y in marks:
            self.dot(x, y, c)

    def thick_line(self, x0, y0, x1, y1, width, c):
        """A line of the given width between two points, by distance to the segment."""
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        for x, y, px, py in self.centres():
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
            qx, qy = x0 + t * dx, y0 + t * dy
            if math.hypot(px - qx, py - qy) <= width / 2:
                self.dot(x, y, c)

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row})
        assert len([c for c in used if c != "."]) <= 16
        lines = ["/* XPM */", "static char *%s[] = {" % name.replace("-", "_").replace("@", "_")]
        lines.append('"%d %d %d 1",' % (self.n, self.n, len(used)))
        for c in used:
            lines.append('"%s c %s",' % (c, "None" if c == "." else PALETTE[c]))
        rows = ['"%s"' % "".join(row) for row in self.px]
        lines.append(",\n".join(rows) + "};")
        return "\n".join(lines) + "\n"


def folder(p, x0, y0, x1, y1, u=1):
    """A closed yellow folder in the box (x0, y0)-(x1, y1), tab at the top left; u is the
    width of its lines in pixels."""

    def box(bx0, by0, bx1, by1, fill, outline):
        p.rect(bx0, by0, bx1, by1, outline)
        p.rect(bx0 + u, by0 + u, bx1 - u, by1 - u, fill)

    tab_w = max(6 * u, (x1 - x0) * 2 // 5)
    # Tab, then the back of the folder over its lower edge.
    box(x0 + u, y0, x0 + tab_w, y0 + 3 * u, "y", "k")
    p.rect(x0 + 2 * u, y0 + u, x0 + tab_w - u, y0 + 2 * u - 1, "w")
    box(x0, y0 + 3 * u, x1, y1, "y", "k")
    p.rect(x0 + u, y0 + 3 * u, x0 + tab_w - u, y0 + 4 * u - 1, "y")
    p.rect(x0 + u, y0 + 4 * u, x1 - u, y0 + 5 * u - 1, "w")
    p.rect(x0 + u, y0 + 2 * u, x0 + 2 * u - 1, y0 + 7 * u - 1, "w")
    # Front flap, a shade lower, with its own edge.
    p.rect(x0 + u, y0 + 7 * u, x1 - u, y0 + 8 * u - 1, "o")
    p.rect(x0 + 2 * u, y0 + 8 * u, x1 - 2 * u, y0 + 9 * u - 1, "w")
    p.rect(x0 + u, y0 + 8 * u, x0 + 2 * u - 1, y1 - u, "w")
    p.rect(x0 + u, y1 - 2 * u + 1, x1 - u, y1 - u, "o")
    p.rect(x1 - 2 * u + 1, y0 + 8 * u, x1 - u, y1 - u, "o")


def page(p, x0, y0, x1, y1):
    """A page of text with a folded corner at the top right."""
    fold = 5
    p.rect(x0, y0, x1, y1, "w", "k")
    # Cut the corner and draw the fold.
    for i in range(fold):
        for x in range(x1 - fold + 1 + i, x1 + 1):
            p.set(x, y0 + i, ".")
    for i in range(fold + 1):
        p.set(x1 - fold + i, y0 + i, "k")
    p.vline(x1 - fold, y0, y0 + fold, "k")
    p.hline(x1 - fold, x1, y0 + fold, "k")
    for i in range(1, fold):
        for x in range(x1 - fold + 1, x1 - fold + i + 1):
            p.set(x, y0 + i, "s")
    # Lines of text.
    y = y0 + 4
    widths = [0.55, 0.9, 0.8, 0.9, 0.7, 0.9, 0.85, 0.6, 0.9, 0.75]
    i = 0
    inner = x1 - x0 - 4
    while y <= y1 - 3:
        left = x0 + 2
        right = left + int(inner * widths[i % len(widths)])
        if y < y0 + fold + 1:
            right = min(right, x1 - fold - 2)
        p.hline(left, right, y, "d")
        y += 2
        i += 1


def arrow(p, x0, y0, x1, y1, right, fill="b", edge="n"):
    """A thick arrow filling the box, pointing right or left."""
    mid = (y0 + y1 + 1) / 2
    head = (y1 - y0 + 1) * 0.55
    shaft = (y1 - y0 + 1) * 0.18
    if right:
        pts = [(x0, mid - shaft), (x1 + 1 - head, mid - shaft), (x1 + 1 - head, y0),
               (x1 + 1, mid), (x1 + 1 - head, y1 + 1), (x1 + 1 - head, mid + shaft),
               (x0, mid + shaft)]
    else:
        pts = [(x1 + 1, mid - shaft), (x0 + head, mid - shaft), (x0 + head, y0), (x0, mid),
               (x0 + head, y1 + 1), (x0 + head, mid + shaft), (x1 + 1, mid + shaft)]
    p.polygon(pts, fill)
    p.outline({fill}, edge)


def program_icon(scale):
    p = Picture(scale)
    folder(p, 1, 5, 30, 27)
    return p


def file_copy(right, scale):
    p = Picture(scale)
    page(p, 5 if right else 12, 1, 19 if right else 26, 25)
    if right:
        arrow(p, 10, 18, 29, 29, True)
    else:
        arrow(p, 2, 18, 21, 29, False)
    return p


def dir_copy(right, scale):
    p = Picture(scale)
    if right:
        folder(p, 1, 2, 25, 20)
        arrow(p, 10, 18, 29, 29, True)
    else:
        folder(p, 6, 2, 30, 20)
        arrow(p, 2, 18, 21, 29, False)
    return p


def desktop(scale):
    p = Picture(scale)
    # Monitor: grey case, teal desktop with two little icons and a task bar.
    p.rect(1, 2, 26, 20, "s", "k")
    p.hline(2, 25, 3, "w")
    p.vline(2, 3, 19, "w")
    p.rect(4, 5, 23, 17, "t", "d")
    p.rect(6, 7, 8, 9, "y")
    p.rect(6, 11, 8, 13, "w")
    p.hline(5, 22, 16, "s")
    p.rect(5, 16, 7, 16, "g")
    # Stand and foot.
    p.rect(10, 21, 17, 23, "s", "k")
    p.rect(6, 24, 21, 26, "s", "k")
    p.hline(7, 20, 25, "w")
    # Pencil lying across the lower right, writing towards the lower left.
    tip = (15.5, 30.5)
    end = (28.5, 12.5)
    p.thick_line(tip[0] + 2.6, tip[1] - 3.6, end[0] - 2.4, end[1] + 3.4, 4.2, "y")
    p.thick_line(tip[0] + 2.6, tip[1] - 3.6, end[0] - 2.4, end[1] + 3.4, 1.2, "o")
    p.thick_line(end[0] - 2.4, end[1] + 3.4, end[0] - 0.6, end[1] + 0.8, 4.2, "r")
    p.thick_line(end[0] - 3.2, end[1] + 4.5, end[0] - 2.4, end[1] + 3.4, 4.2, "s")
    p.polygon([(tip[0] + 1.0, tip[1] - 6.0), (tip[0] + 4.4, tip[1] - 3.6), tip], "w")
    p.polygon([(tip[0] + 0.3, tip[1] - 2.2), (tip[0] + 1.6, tip[1] - 1.3), tip], "k")
    p.outline({"y", "r", "s", "w", "o"}, "k")
    return p


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    pictures = {
        "torvi": program_icon,
        "filecopy-right": lambda scale: file_copy(True, scale),
        "filecopy-left": lambda scale: file_copy(False, scale),
        "dircopy-right": lambda scale: dir_copy(True, scale),
        "dircopy-left": lambda scale: dir_copy(False, scale),
        "desktop": desktop,
    }
    for name, draw in pictures.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            with open(os.path.join(out, name + suffix + ".xpm"), "w", encoding="ascii") as f:
                f.write(draw(scale).xpm(name + suffix))


if __name__ == "__main__":
    main()
