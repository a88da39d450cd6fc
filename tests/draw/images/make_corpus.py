#!/usr/bin/env python3
"""Writes the image-decoder test corpus and, beside each picture, the pixels it must decode
to: "<name>.argb", little-endian 32-bit 0xAARRGGBB values row by row from the top, as an
ARGB8888 plane holds them. The pictures are encoded here from known pixels with the standard
library only, so the expectations do not come from the decoders under test.

Run it from this folder: python3 make_corpus.py. The GIF and JPEG pictures come from the
sources it writes to /tmp, through ImageMagick:
    convert /tmp/frame.pam frame.gif; convert /tmp/solid.ppm -quality 95 solid.jpg
    convert /tmp/noise.ppm noise.gif; convert /tmp/noise2.ppm noise2.gif
    convert -size 4096x4096 xc:'rgb(150,60,30)' -interlace Plane -quality 10 progressive_4096.jpg
    convert -size 4096x4096 xc:'rgb(150,60,30)' -quality 10 baseline_4096.jpg
    convert /tmp/solid.ppm -colorspace Gray -interlace Plane -quality 95 progressive.jpg
The bombs are made from the checked-in solid.jpg."""

import struct
import zlib

W, H = 5, 3


def rgba_source():
    """A small picture with every channel varied, alpha included."""
    px = []
    for y in range(H):
        for x in range(W):
            px.append((x * 60 % 256, y * 100 % 256, (x * 37 + y * 71) % 256, (x * 50 + y * 90 + 15) % 256))
    return px


def write_expected(name, pixels):
    with open(name + ".argb", "wb") as f:
        for r, g, b, a in pixels:
            f.write(struct.pack("<I", a << 24 | r << 16 | g << 8 | b))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(name, width, height, depth, colour_type, rows, extra=b""):
    raw = b"".join(b"\x00" + row for row in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))
    with open(name, "wb") as f:
        f.write(data)
    return data


def pngs():
    src = rgba_source()
    # RGBA, 8 bits.
    rows = [bytes(c for p in src[y * W:(y + 1) * W] for c in p) for y in range(H)]
    write_png("rgba8.png", W, H, 8, 6, rows)
    write_expected("rgba8.png", src)
    # Palette with transparency for the first three entries.
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (10, 20, 30), (200, 100, 50)]
    alphas = [0, 128, 255]
    indexes = [[(x + y) % 5 for x in range(W)] for y in range(H)]
    extra = (png_chunk(b"PLTE", bytes(c for p in palette for c in p)) + png_chunk(b"tRNS", bytes(alphas)))
    write_png("palette_trns.png", W, H, 8, 3, [bytes(r) for r in indexes], extra)
    write_expected("palette_trns.png", [palette[i] + ((alphas[i] if i < len(alphas) else 255),)
                                        for r in indexes for i in r])
    # Grey, 8 bits: no alpha, so 255.
    greys = [[(x * 50 + y * 20) % 256 for x in range(W)] for y in range(H)]
    write_png("grey8.png", W, H, 8, 0, [bytes(r) for r in greys])
    write_expected("grey8.png", [(v, v, v, 255) for r in greys for v in r])
    # Grey, 4 bits: expanded by repeating the nibble (v * 17).
    nibbles = [[(x * 3 + y * 5) % 16 for x in range(W)] for y in range(H)]
    packed = []
    for r in nibbles:
        padded = r + [0] * (len(r) % 2)
        packed.append(bytes(padded[i] << 4 | padded[i + 1] for i in range(0, len(padded), 2)))
    write_png("grey4.png", W, H, 4, 0, packed)
    write_expected("grey4.png", [(v * 17, v * 17, v * 17, 255) for r in nibbles for v in r])
    # Grey with alpha.
    ga = [[((x * 40 + y) % 256, (255 - x * 30 - y * 7) % 256) for x in range(W)] for y in range(H)]
    write_png("grey_alpha.png", W, H, 8, 4, [bytes(c for p in r for c in p) for r in ga])
    write_expected("grey_alpha.png", [(v, v, v, a) for r in ga for v, a in r])
    # RGB, 16 bits per channel: reduced to the high byte.
    rgb16 = [[((x * 13000 + 255) % 65536, (y * 20000 + 7) % 65536, (x * y * 9000 + 100) % 65536)
              for x in range(W)] for y in range(H)]
    write_png("rgb16.png", W, H, 16, 2, [b"".join(struct.pack(">HHH", *p) for p in r) for r in rgb16])
    write_expected("rgb16.png", [(r >> 8, g >> 8, b >> 8, 255) for row in rgb16 for r, g, b in row])


def packbits(row):
    """PackBits as Photoshop writes it: repeats of 3 or more, literals otherwise."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            out += bytes([257 - run, row[i]])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128:
            if i + 2 < len(row) and row[i] == row[i + 1] == row[i + 2]:
                break
            i += 1
        out += bytes([i - start - 1]) + row[start:i]
    return bytes(out)


def psd(channels, compression, pixels, width, height):
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, 8, 3)
    sections = struct.pack(">I", 0) + struct.pack(">I", 4) + b"\x00\x01\x02\x03" + struct.pack(">I", 0)
    planes = []
    for k in range(channels):
        planes.append([bytes(pixels[y * width + x][k] for x in range(width)) for y in range(height)])
    if compression == 0:
        data = b"".join(row for plane in planes for row in plane)
    else:
        packed = [packbits(row) for plane in planes for row in plane]
        data = b"".join(struct.pack(">H", len(p)) for p in packed) + b"".join(packed)
    return header + sections + struct.pack(">H", compression) + data


def psds():
    src = rgba_source()
    # Rows with runs, so that PackBits uses both of its forms.
    runs = [(200, 10, 10, 255) if x < 3 else src[y * W + x] for y in range(H) for x in range(W)]
    for channels in (3, 4):
        for compression, tag in ((0, "raw"), (1, "packbits")):
            name = "rgb%s_%s.psd" % ("a" if channels == 4 else "", tag)
            with open(name, "wb") as f:
                f.write(psd(channels, compression, runs, W, H))
            write_expected(name, [p[:3] + ((p[3] if channels == 4 else 255),) for p in runs])


def kga(flag, raw, stored):
    return b"kga\x00" + struct.pack("<IIIII", W, H, flag, len(raw), len(stored)) + stored


def lzss_literals(data):
    """Every byte a literal: one flag byte of ones before each eight."""
    out = bytearray()
    for i in range(0, len(data), 8):
        group = data[i:i + 8]
        out.append((1 << len(group)) - 1)
        out += group
    return bytes(out)


def kgas():
    src = rgba_source()
    raw = b"".join(struct.pack("<BBBB", b, g, r, a) for r, g, b, a in src)
    with open("raw.kga", "wb") as f:
        f.write(kga(0, raw, raw))
    write_expected("raw.kga", src)
    # Eight literals, then a reference that repeats them from the ring (position 4078,
    # length 8), then the rest as literals: the picture's first two pixels appear twice.
    first = raw[:8]
    body = first + first + raw[16:]
    src2 = [(body[i + 2], body[i + 1], body[i], body[i + 3]) for i in range(0, len(body), 4)]
    position = 4078
    stream = bytearray([0xFF]) + first + bytes([0xFE, position & 0xFF, (position >> 4) & 0xF0 | (8 - 3)])
    stream += body[16:23]
    stream += lzss_literals(body[23:])
    with open("lzss.kga", "wb") as f:
        f.write(kga(1, body, bytes(stream)))
    write_expected("lzss.kga", src2)


def bmp(bits, rows_bottom_up, palette=b"", top_down=False, width=W, height=H):
    offset = 54 + len(palette)
    data = b"".join(rows_bottom_up)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0, len(data),
                       2835, 2835, len(palette) // 4, 0)
    return header + info + palette + data


def pad(row):
    return row + b"\x00" * (-len(row) % 4)


def bmps():
    src = rgba_source()
    opaque = [(r, g, b, 255) for r, g, b, _ in src]
    rows = [pad(b"".join(bytes([b, g, r]) for r, g, b, _ in src[y * W:(y + 1) * W])) for y in range(H)]
    with open("rgb24.bmp", "wb") as f:
        f.write(bmp(24, rows[::-1]))
    write_expected("rgb24.bmp", opaque)
    with open("rgb24_topdown.bmp", "wb") as f:
        f.write(bmp(24, rows, top_down=True))
    write_expected("rgb24_topdown.bmp", opaque)
    # 16 bits, RGB555: each channel's top five bits, widened by a shift.
    words = [[(r >> 3) << 10 | (g >> 3) << 5 | b >> 3 for r, g, b, _ in src[y * W:(y + 1) * W]] for y in range(H)]
    rows16 = [pad(b"".join(struct.pack("<H", w) for w in r)) for r in words]
    with open("rgb555.bmp", "wb") as f:
        f.write(bmp(16, rows16[::-1]))
    write_expected("rgb555.bmp", [((w >> 10 & 31) << 3, (w >> 5 & 31) << 3, (w & 31) << 3, 255)
                                  for r in words for w in r])
    # 8 bits through a palette: drawn, not decoded, so through a 24-bit surface (alpha 255).
    palette = [(i * 40 % 256, 255 - i * 30, i * 17) for i in range(8)]
    indexes = [[(x * 3 + y) % 8 for x in range(W)] for y in range(H)]
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    rows8 = [pad(bytes(r)) for r in indexes]
    with open("palette8.bmp", "wb") as f:
        f.write(bmp(8, rows8[::-1], table))
    write_expected("palette8.bmp", [palette[i] + (255,) for r in indexes for i in r])


def system_pictures():
    # Four by two, six colours and one transparent pixel; drawn the way the system's picture
    # loader draws, transparent pixels keep the black of the drawing surface.
    px = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (0, 0, 0, 0),
          (255, 255, 0, 255), (0, 255, 255, 255), (255, 0, 0, 255), (20, 40, 60, 255)]
    with open("/tmp/frame.pam", "wb") as f:
        f.write(b"P7\nWIDTH 4\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
        f.write(bytes(c for p in px for c in p))
    write_expected("frame.gif", [(r, g, b, 255) if a else (0, 0, 0, 255) for r, g, b, a in px])
    with open("/tmp/solid.ppm", "wb") as f:
        f.write(b"P6\n16 8\n255\n" + bytes([150, 60, 30]) * 128)
    # Noise: the LZW table fills and is cleared, and the codes grow to 12 bits (256 colours)
    # or start at 3 (two colours).
    seed = 7
    def noise(width, height, colours):
        nonlocal seed
        px = []
        for _ in range(width * height):
            seed = (seed * 1103515245 + 12345) % 2 ** 31
            px.append(colours[(seed >> 16) % len(colours)])
        return px
    for name, width, height, colours in (
            ("noise", 96, 64, [(i, i * 7 % 256, i * 13 % 256) for i in range(256)]),
            ("noise2", 80, 40, [(0, 0, 0), (255, 255, 255)])):
        px = noise(width, height, colours)
        with open("/tmp/%s.ppm" % name, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(c for p in px for c in p))
        write_expected(name + ".gif", [(r, g, b, 255) for r, g, b in px])


def bombs():
    """Tiny files whose headers claim 16384 x 16384 pixels (1 GiB as a 32-bit plane): a GIF of
    32 bytes whose one frame fills that screen, and the JPEG above with that size in its frame
    header and its end marker cut (287 bytes). The loader refuses both from the header."""
    side = struct.pack("<HH", 16384, 16384)
    with open("bomb.gif", "wb") as f:
        f.write(b"GIF89a" + side + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff" +
                b"\x2c\x00\x00\x00\x00" + side + b"\x00" + b"\x02\x01\x44")
    with open("solid.jpg", "rb") as f:
        jpeg = bytearray(f.read())
    frame = jpeg.index(b"\xff\xc0")
    jpeg[frame + 5:frame + 9] = struct.pack(">HH", 16384, 16384)
    with open("bomb.jpg", "wb") as f:
        f.write(jpeg[:-2])


def fuzz_bombs():
    """Seeds for the picture fuzzer, one of each kind of input that once cost far more than its
    picture. PNG: a chunk that claims 2^31 - 1 bytes and ends the file (libpng took 2 GiB for
    it), and 16 compressed texts of just under 8 MiB each (all inflated and kept). GIF: a frame
    of 1 MiB of clear codes (at 2 bits a code), which giflib spends seconds on. Headers of
    2048 x 2048 (as large as the fuzzer decodes) with no data behind them: BMP, PNG, and a kga
    that claims to be packed 72 to 1."""
    sig = b"\x89PNG\r\n\x1a\n"
    one = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
    pixel = png_chunk(b"IDAT", zlib.compress(b"\x00\x0a\x14\x1e\x28")) + png_chunk(b"IEND", b"")
    for kind in (b"tEXt", b"zTXt", b"iTXt", b"sPLT"):
        with open("bomb_%s.png" % kind.decode().lower(), "wb") as f:
            f.write(sig + one + struct.pack(">I", 0x7FFFFFFF) + kind)
    text = png_chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"a" * ((8 << 20) - 4096), 9))
    with open("bomb_texts.png", "wb") as f:
        f.write(sig + one + text * 16 + pixel)
    # First code size 1: codes of 2 bits, the clear code 2, four to a byte; 1 MiB in all, the
    # most the fuzzer reads of a seed.
    clears = b"\xaa" * 1044400
    blocks = b"".join(bytes([len(clears[i:i + 255])]) + clears[i:i + 255]
                      for i in range(0, len(clears), 255))
    with open("bomb_clears.gif", "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HH", 1, 1) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff" +
                b"\x2c\x00\x00\x00\x00" + struct.pack("<HH", 1, 1) + b"\x00\x01" + blocks + b"\x00\x3b")
    side = 2048
    with open("bomb_header.bmp", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 56, 0, 0, 54) +
                struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 0, 0, 0, 0) + b"\x00\x00")
    with open("bomb_header.png", "wb") as f:
        f.write(sig + png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
                png_chunk(b"IDAT", b"") + png_chunk(b"IEND", b""))
    raw = side * side * 4
    stored = (raw + 71) // 72
    with open("bomb_packed.kga", "wb") as f:
        f.write(b"kga\x00" + struct.pack("<IIIII", side, side, 1, raw, stored) + bytes(stored))
    png_tail_bomb()


def png_tail_bomb():
    """A PNG of one pixel whose data stream goes on after its row with 960 MiB of zeros, packed
    1032 to 1 (about 1 MB), which libpng inflated to its end after the last row."""
    sig = b"\x89PNG\r\n\x1a\n"
    one = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
    row = b"\x00\x0a\x14\x1e\x28"
    block = 16 << 20
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = packer.compress(bytes(block)) + packer.flush(zlib.Z_FULL_FLUSH)
    count = 60
    check = zlib.adler32(row)
    for _ in range(count):
        check = zlib.adler32(bytes(block), check)
    data = (b"\x78\xda" + b"\x00\x05\x00\xfa\xff" + row + zeros * count + b"\x03\x00" +
            struct.pack(">I", check))
    with open("bomb_tail.png", "wb") as f:
        f.write(sig + one + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


if __name__ == "__main__":
    system_pictures()
    bombs()
    fuzz_bombs()
    pngs()
    psds()
    kgas()
    bmps()
