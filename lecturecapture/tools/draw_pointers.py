#!/usr/bin/env python3
"""Draws the recorder's own pointers (a .cur file and a .gif picture of the same shape for each)
into sysdata/Cursors, and the animated state pictures Recording.gif and Paused.gif into
sysdata/Recorder. Run from the source tree's root; the output is committed."""

import os
import struct
import sys

SIZE = 32


def shape_dot(x, y):
    dx, dy = x - 15.5, y - 15.5
    d = dx * dx + dy * dy
    if d <= 36:
        return 'fill'
    if d <= 56:
        return 'edge'
    return None


def shape_stick(x, y):
    # A pointer stick from the top left corner (its tip, the hot spot) down to the right.
    along = (x + y) / 2.0
    across = abs(x - y)
    if along > 28:
        return None
    width = 1.0 + along / 12.0
    if across <= width:
        return 'fill' if along > 3 else 'tip'
    if across <= width + 1:
        return 'edge'
    return None


def arrow(x, y):
    # A classic arrow with its tip at (1, 1).
    if x < 1 or y < 1:
        return None
    if y <= 20 and x <= y:
        inside = x < y and y < 20
        return 'fill' if inside and x > 1 else 'edge'
    if 20 < y <= 28 and 6 + (y - 20) // 2 <= x <= 9 + (y - 20) // 2:
        return 'fill' if 7 + (y - 20) // 2 <= x <= 8 + (y - 20) // 2 and y < 28 else 'edge'
    return None


POINTERS = [
    # base name, shape, fill colour, edge colour, hot spot
    ('圆点', shape_dot, (230, 30, 30), (120, 0, 0), (15, 15)),
    ('教鞭', shape_stick, (150, 90, 30), (60, 30, 0), (0, 0)),
    ('红色箭头', arrow, (230, 30, 30), (90, 0, 0), (1, 1)),
    ('蓝色箭头', arrow, (40, 90, 230), (0, 20, 90), (1, 1)),
]


def colour_of(kind, fill, edge):
    if kind == 'fill':
        return fill
    if kind == 'tip':
        return (255, 255, 255)
    return edge


def write_cur(path, shape, fill, edge, hotspot):
    # One 32 x 32 image: a 32-bit BMP (height doubled) with its 1-bit AND mask.
    rows = []
    mask_rows = []
    for y in reversed(range(SIZE)):
        row = b''
        bits = 0
        mask = b''
        for x in range(SIZE):
            kind = shape(x, y)
            if kind:
                r, g, b = colour_of(kind, fill, edge)
                row += bytes((b, g, r, 255))
            else:
                row += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
        mask = struct.pack('>I', bits)
        rows.append(row)
        mask_rows.append(mask)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b''.join(rows) + b''.join(mask_rows)
    icondir = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, 'wb') as out:
        out.write(icondir + entry + image)


def lzw(indices, min_code_size):
    # Plain LZW as GIF wants it, with a clear code whenever the table fills.
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    code_size = min_code_size + 1
    out = []
    bits = 0
    nbits = 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += code_size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            if next_code == (1 << code_size) and code_size < 12:
                code_size += 1
            next_code += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            code_size = min_code_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    data = bytes(out)
    blocks = b''
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        blocks += bytes((len(chunk),)) + chunk
    return bytes((min_code_size,)) + blocks + b'\x00'


def write_gif(path, width, height, palette, frames, delay=0):
    # palette: up to 16 colours, entry 0 transparent; frames: lists of palette indexes.
    palette = list(palette) + [(0, 0, 0)] * (16 - len(palette))
    data = b'GIF89a' + struct.pack('<HHBBB', width, height, 0xF3, 0, 0)
    data += b''.join(bytes(c) for c in palette)
    if len(frames) > 1:
        data += b'!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for frame in frames:
        data += b'!\xf9\x04' + struct.pack('<BHB', 0x09, delay, 0) + b'\x00'
        data += b',' + struct.pack('<HHHHB', 0, 0, width, height, 0)
        data += lzw(frame, 4)
    data += b';'
    with open(path, 'wb') as out:
        out.write(data)


def pointer_gif(path, shape, fill, edge):
    palette = [(255, 0, 255), fill, edge, (255, 255, 255)]
    kinds = {'fill': 1, 'edge': 2, 'tip': 3}
    frame = [kinds.get(shape(x, y), 0) for y in range(SIZE) for x in range(SIZE)]
    write_gif(path, SIZE, SIZE, palette, [frame])


def state_gifs(folder):
    size = 16
    red = [(0, 0, 0), (230, 20, 20), (120, 0, 0)]
    dot = []
    for y in range(size):
        for x in range(size):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            dot.append(1 if d <= 25 else 2 if d <= 36 else 0)
    dim = [2 if i == 1 else i for i in dot]
    write_gif(os.path.join(folder, 'Recording.gif'), size, size, red, [dot, dim], delay=50)
    amber = [(0, 0, 0), (240, 180, 20), (120, 80, 0)]
    bars = []
    for y in range(size):
        for x in range(size):
            inside = 2 <= y <= 13 and (3 <= x <= 6 or 9 <= x <= 12)
            bars.append(1 if inside else 0)
    faint = [2 if i == 1 else i for i in bars]
    write_gif(os.path.join(folder, 'Paused.gif'), size, size, amber, [bars, faint], delay=60)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    cursors = os.path.join(root, 'sysdata', 'Cursors')
    pictures = os.path.join(root, 'sysdata', 'Recorder')
    os.makedirs(cursors, exist_ok=True)
    os.makedirs(pictures, exist_ok=True)
    for name, shape, fill, edge, hotspot in POINTERS:
        write_cur(os.path.join(cursors, name + '.cur'), shape, fill, edge, hotspot)
        pointer_gif(os.path.join(cursors, name + '.gif'), shape, fill, edge)
    state_gifs(pictures)


if __name__ == '__main__':
    main()
