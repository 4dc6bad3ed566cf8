#!/usr/bin/env python3
"""Packs palette bitmaps into one Windows icon file.

    icon-file.py OUT.ico IMAGE.bmp:MASK.gray ...

Each IMAGE.bmp is a bottom-up BMP with a palette (4 or 8 bits a pixel, as ImageMagick writes
with -type Palette BMP3:), and MASK.gray its transparency as raw 8-bit grey, one byte a pixel
from the top row down (ImageMagick: -alpha extract -depth 8 gray:). A pixel whose mask byte is
below 128 is transparent. The icon keeps each bitmap's own colours and depth, and adds the
1-bit AND mask that transparency takes in an icon.
"""
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{path}: not a BMP file")
    pixels_at = struct.unpack_from("<I", data, 10)[0]
    header_size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if height <= 0 or bits not in (4, 8) or compression != 0:
        sys.exit(f"{path}: an uncompressed bottom-up palette bitmap of 4 or 8 bits is needed")
    palette = data[14 + header_size:pixels_at]
    pixels = data[pixels_at:pixels_at + ((width * bits + 31) // 32) * 4 * height]
    return width, height, bits, palette, pixels


def and_mask(mask_path, width, height):
    alpha = open(mask_path, "rb").read()
    if len(alpha) != width * height:
        sys.exit(f"{mask_path}: {len(alpha)} bytes for a {width}x{height} image")
    stride = ((width + 31) // 32) * 4
    rows = []
    for y in reversed(range(height)):  # bottom-up, as the colour rows
        row = bytearray(stride)
        for x in range(width):
            if alpha[y * width + x] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    return b"".join(rows)


def icon_image(bmp_path, mask_path):
    width, height, bits, palette, pixels = read_bmp(bmp_path)
    colours = len(palette) // 4
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0,
                         len(pixels), 0, 0, colours, 0)
    body = header + palette + pixels + and_mask(mask_path, width, height)
    return width, height, bits, colours, body


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    images = [icon_image(*pair.split(":", 1)) for pair in argv[2:]]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, bits, colours, body in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256,
                           colours if colours < 256 else 0, 0, 1, bits, len(body), offset)
        offset += len(body)
    out += b"".join(image[4] for image in images)
    open(argv[1], "wb").write(out)


if __name__ == "__main__":
    main(sys.argv)
