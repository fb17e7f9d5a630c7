#!/usr/bin/env python3
"""Pictures of the walk-through that show what the renderer's pictures
hold rather than a stage of a Draw: which pixels the composition pass takes
for background and which for lettering, the grey ramp without noise, the
pixels the shadow pass darkened, and the way from a pixel P to the pixel Q
it looked at. Made from the renderer's PPM pictures, written as PNG with
the same bytes every time.

Usage: derived-pictures.py LETTERING.ppm COMPOSITION.ppm PICTURE.ppm OUTFOLDER"""

import struct
import sys
import zlib


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, bytearray(data[at + 1:at + 1 + 3 * width * height])


def write_png(path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes(rgb[3 * width * y:3 * width * (y + 1)]) for y in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    lettering_path, composition_path, picture_path, folder = sys.argv[1:5]
    width, height, lettering = read_ppm(lettering_path)
    _, _, composition = read_ppm(composition_path)
    _, _, picture = read_ppm(picture_path)
    pixels = width * height

    # Background (all three bytes non-zero) light, lettering dark.
    classified = bytearray(3 * pixels)
    for i in range(pixels):
        background = all(lettering[3 * i:3 * i + 3])
        classified[3 * i:3 * i + 3] = b"\xf0\xe6\x8c" if background else b"\x1e\x5a\x78"
    write_png(f"{folder}/classified.png", width, height, classified)

    # The ramp's level as grey, from its formula in double precision.
    ramp = bytearray(3 * pixels)
    for row in range(height):
        for column in range(width):
            level = ((row * 0.5) / height + (0.5 - (column * 0.5) / width)) * 200 + 55
            ramp[3 * (row * width + column):3 * (row * width + column) + 3] = bytes([int(level)] * 3)
    write_png(f"{folder}/ramp.png", width, height, ramp)

    # The darkened pixels alone: black where the shadow pass changed a
    # pixel, white elsewhere.
    darkened = bytearray(b"\xff" * (3 * pixels))
    for i in range(pixels):
        if picture[3 * i:3 * i + 3] != composition[3 * i:3 * i + 3]:
            darkened[3 * i:3 * i + 3] = b"\0\0\0"
    write_png(f"{folder}/darkened.png", width, height, darkened)

    # P = (496, 221) and the pixel Q = (360, 262) it looked at, on the
    # finished picture: the line between them, both outlined, and the
    # line world y = 0 (row 494), dashed.
    marked = bytearray(picture)

    def dot(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            marked[3 * (y * width + x):3 * (y * width + x) + 3] = colour

    white, black = b"\xff\xff\xff", b"\0\0\0"
    for x in range(width):
        if (x // 6) % 2 == 0:
            dot(x, 494, white)
            dot(x, 495, black)
    (px, py), (qx, qy) = (496, 221), (360, 262)
    steps = max(abs(qx - px), abs(qy - py))
    for step in range(steps + 1):
        x = round(px + (qx - px) * step / steps)
        y = round(py + (qy - py) * step / steps)
        dot(x, y, white if (step // 3) % 2 else black)
    for cx, cy in ((px, py), (qx, qy)):
        for d, colour in ((3, white), (4, black)):
            for i in range(-d, d + 1):
                dot(cx + i, cy - d, colour)
                dot(cx + i, cy + d, colour)
                dot(cx - d, cy + i, colour)
                dot(cx + d, cy + i, colour)
    write_png(f"{folder}/p-to-q.png", width, height, marked)


if __name__ == "__main__":
    main()
