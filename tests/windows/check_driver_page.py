#!/usr/bin/env python3
"""Reads back the driver page spooler_check printed and checks its raster.

Under Wine the driver is Wine's PostScript driver, so the printer receives PostScript; Ghostscript
renders it at the device resolution and the picture must lie where the program drew it: a black
frame of the destination rectangle's size, its corner at the printable area's offset plus the
destination's origin, and the black square in its top-left quarter (not mirrored or turned).

usage: check_driver_page.py DESCRIPTION   (the driver-page.txt spooler_check wrote)
"""
import subprocess
import sys
import tempfile


def read_pgm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P5" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit grey PGM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height]


def windows_to_unix(path):
    # spooler_check names files by their Wine drive path (Z: is the Unix root).
    if len(path) > 2 and path[1] == ":" and path[0] in "Zz":
        return path[2:].replace("\\", "/")
    return path


def main():
    desc = {}
    for line in open(sys.argv[1], encoding="utf-8"):
        key, _, value = line.strip().partition("=")
        desc[key] = value
    source = windows_to_unix(desc["file"])
    dpi_x, dpi_y = int(desc["dpi_x"]), int(desc["dpi_y"])
    left = int(desc["offset_x"]) + int(desc["dest_x"])
    top = int(desc["offset_y"]) + int(desc["dest_y"])
    width, height = int(desc["dest_w"]), int(desc["dest_h"])

    head = open(source, "rb").read(64)
    failures = []
    if not head.startswith(b"%!PS"):
        failures.append("the printer did not receive PostScript: %r" % head[:16])
    with tempfile.TemporaryDirectory() as folder:
        pgm = folder + "/page.pgm"
        subprocess.run(["gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pgmraw",
                        "-r%dx%d" % (dpi_x, dpi_y), "-sOutputFile=" + pgm, source], check=True)
        page_w, page_h, pixels = read_pgm(pgm)

    def black(x, y):
        return 0 <= x < page_w and 0 <= y < page_h and pixels[y * page_w + x] < 128

    rows = [y for y in range(page_h) if min(pixels[y * page_w:(y + 1) * page_w]) < 128]
    if not rows:
        failures.append("the page is blank")
    else:
        columns = [x for x in range(page_w) if any(black(x, y) for y in range(rows[0], rows[-1] + 1, 2))]
        box = (columns[0], rows[0], columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1)
        expected = (left, top, width, height)
        print("     page %dx%d px; picture at %s, expected %s" % (page_w, page_h, box, expected))
        # One device pixel of rounding between GDI and the PostScript page.
        if any(abs(a - b) > 1 for a, b in zip(box, expected)):
            failures.append("picture at %s, expected %s" % (box, expected))
        # Inside the frame: the square in the top-left quarter is black, the rest white.
        square = (left + width // 8 + width // 8, top + height // 8 + height // 8)
        empty = (left + width * 3 // 4, top + height * 3 // 4)
        if not black(*square):
            failures.append("the square of the top-left quarter is missing at %s" % (square,))
        if black(*empty):
            failures.append("the bottom-right quarter is not white at %s" % (empty,))
    for failure in failures:
        print("FAIL the driver page's raster: " + failure)
    if not failures:
        print("PASS the driver page's raster lies where it was drawn, at its size and upright")
    return len(failures)


if __name__ == "__main__":
    sys.exit(main())
