#!/usr/bin/env python3
"""Writes tests/platform/pngfixtures.h: small PNGs of the same pixels in every colour type,
bit depth and interlacing, each beside its 8-bit RGB twin, encoded here without libpng.

    make_png_fixtures.py [--header PATH] [--seeds DIR]

--seeds also writes each picture as DIR/<name>.png (a corpus for the PNG fuzz target).
"""
import argparse
import os
import struct
import zlib

# Two colour pictures: 3 x 2 (rows of 9 bytes padded to 12) and 5 x 3 (15 padded to 16).
# Alpha is varied so that dropping it, not compositing, is what the twins show.
COLOUR = {
    "3x2": (3, 2, [
        (255, 0, 0, 128), (0, 255, 0, 255), (0, 0, 255, 0),
        (1, 2, 3, 255), (255, 255, 255, 64), (128, 64, 32, 255),
    ]),
    "5x3": (5, 3, [
        (255, 0, 0, 255), (0, 255, 0, 0), (0, 0, 255, 255), (10, 20, 30, 200), (40, 50, 60, 255),
        (70, 80, 90, 1), (100, 110, 120, 255), (130, 140, 150, 255), (160, 170, 180, 99), (190, 200, 210, 255),
        (220, 230, 240, 255), (250, 5, 15, 0), (25, 35, 45, 255), (55, 65, 75, 77), (85, 95, 105, 255),
    ]),
}
# Grey pictures in steps of 85, which 2, 4, 8 and 16 bits all hold exactly.
GREY = {
    "grey3x2": (3, 2, [0, 85, 170, 255, 170, 85], [255, 0, 128, 255, 10, 255]),
    "grey5x3": (5, 3, [0, 85, 170, 255, 0, 85, 170, 255, 255, 170, 85, 0, 85, 85, 170],
                [255, 128, 0, 255, 255, 1, 255, 255, 200, 255, 255, 0, 255, 30, 255]),
}

# (pass x start, y start, x step, y step)
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Samples of one row at the bit depth: MSB first below 8, big-endian at 16."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def encode(w, h, depth, colour_type, pixel_samples, interlace=False, plte=None, trns=None):
    """pixel_samples: the samples of each pixel, row by row."""
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        xs = range(x0, w, dx)
        ys = range(y0, h, dy)
        if not xs or not ys:
            continue
        for y in ys:
            samples = [s for x in xs for s in pixel_samples[y * w + x]]
            raw += b"\0" + pack_row(samples, depth)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 1 if interlace else 0))
    # A gamma chunk that a decoder applying gamma would act on.
    out += chunk(b"gAMA", struct.pack(">I", 45455))
    if plte is not None:
        out += chunk(b"PLTE", bytes(c for rgb in plte for c in rgb))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def colour_variants(size):
    w, h, px = COLOUR[size]
    rgb = [p[:3] for p in px]
    rgba = [p for p in px]
    wide = [tuple(c * 257 for c in p) for p in px]
    palette = sorted(set(rgb))
    index = [(palette.index(p),) for p in rgb]
    alpha_of = {p[:3]: p[3] for p in px}
    palette_trns = bytes(alpha_of[c] for c in palette)
    v = [
        ("rgb8", encode(w, h, 8, 2, rgb)),
        ("rgba8", encode(w, h, 8, 6, rgba)),
        ("rgb16", encode(w, h, 16, 2, [p[:3] for p in wide])),
        ("rgba16", encode(w, h, 16, 6, wide)),
        ("palette8", encode(w, h, 8, 3, index, plte=palette)),
        ("palette8_trns", encode(w, h, 8, 3, index, plte=palette, trns=palette_trns)),
        ("palette4", encode(w, h, 4, 3, index, plte=palette)),
        ("rgb8_trns", encode(w, h, 8, 2, rgb, trns=struct.pack(">HHH", *rgb[0]))),
        ("rgb8_adam7", encode(w, h, 8, 2, rgb, interlace=True)),
        ("rgba16_adam7", encode(w, h, 16, 6, wide, interlace=True)),
        ("palette4_adam7", encode(w, h, 4, 3, index, interlace=True, plte=palette, trns=palette_trns)),
    ]
    return rgb, v


def grey_variants(name):
    w, h, g, a = GREY[name]
    rgb = [(v, v, v) for v in g]
    v = [
        ("grey8", encode(w, h, 8, 0, [(x,) for x in g])),
        ("grey16", encode(w, h, 16, 0, [(x * 257,) for x in g])),
        ("grey4", encode(w, h, 4, 0, [(x // 17,) for x in g])),
        ("grey2", encode(w, h, 2, 0, [(x // 85,) for x in g])),
        ("greyalpha8", encode(w, h, 8, 4, list(zip(g, a)))),
        ("greyalpha16", encode(w, h, 16, 4, [(x * 257, y * 257) for x, y in zip(g, a)])),
        ("grey8_trns", encode(w, h, 8, 0, [(x,) for x in g], trns=struct.pack(">H", g[1]))),
        ("grey2_adam7", encode(w, h, 2, 0, [(x // 85,) for x in g], interlace=True)),
        ("greyalpha8_adam7", encode(w, h, 8, 4, list(zip(g, a)), interlace=True)),
    ]
    return rgb, v


def c_bytes(data):
    items = [f"0x{b:02X}" for b in data]
    return "\n".join("    " + ", ".join(items[i:i + 16]) + "," for i in range(0, len(items), 16))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--header", default=os.path.join(here, "pngfixtures.h"))
    ap.add_argument("--seeds")
    args = ap.parse_args()

    pictures = []  # (size name, width, height, expected rgb, [(variant, bytes)])
    for size in COLOUR:
        rgb, variants = colour_variants(size)
        pictures.append((size, COLOUR[size][0], COLOUR[size][1], rgb, variants))
    for name in GREY:
        rgb, variants = grey_variants(name)
        twin = ("rgb8", encode(GREY[name][0], GREY[name][1], 8, 2, rgb))
        pictures.append((name, GREY[name][0], GREY[name][1], rgb, [twin] + variants))

    lines = [
        "// Generated by tests/platform/make_png_fixtures.py; do not edit.",
        "// Small PNGs of one picture in several encodings, each beside its 8-bit RGB twin.",
        "#pragma once",
        "",
        "#include <cstddef>",
        "",
        '#include "platform/winapi.h"',
        "",
        "namespace zvtest {",
        "",
        "struct PngFixture {",
        "  const char* name;",
        "  const u8* bytes;",
        "  size_t size;",
        "};",
        "",
        "// A picture's pixels, row by row, as R, G, B.",
        "struct PngPicture {",
        "  const char* name;",
        "  u32 width;",
        "  u32 height;",
        "  const u8* rgb;",
        "  const PngFixture* encodings;  // the first is the 8-bit RGB twin",
        "  size_t encodingCount;",
        "};",
        "",
    ]
    table = []
    for size, w, h, rgb, variants in pictures:
        ident = size.replace("x", "X")
        lines.append(f"inline constexpr u8 kPixels{ident}[] = {{")
        lines.append(c_bytes(bytes(c for p in rgb for c in p)))
        lines.append("};")
        for variant, data in variants:
            lines.append(f"inline constexpr u8 kPng_{ident}_{variant}[] = {{")
            lines.append(c_bytes(data))
            lines.append("};")
            if args.seeds:
                os.makedirs(args.seeds, exist_ok=True)
                with open(os.path.join(args.seeds, f"{size}_{variant}.png"), "wb") as f:
                    f.write(data)
        lines.append(f"inline constexpr PngFixture kEncodings{ident}[] = {{")
        for variant, _ in variants:
            lines.append(f'    {{"{size}_{variant}", kPng_{ident}_{variant}, sizeof kPng_{ident}_{variant}}},')
        lines.append("};")
        lines.append("")
        table.append(f'    {{"{size}", {w}, {h}, kPixels{ident}, kEncodings{ident}, '
                     f"sizeof kEncodings{ident} / sizeof(PngFixture)}},")
    lines.append("inline constexpr PngPicture kPngPictures[] = {")
    lines += table
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace zvtest")
    with open(args.header, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
