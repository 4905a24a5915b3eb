#!/usr/bin/env python3
# Writes core/forms/ToolGlyphMasks.h: the alpha of each 16 x 16 tool-bar glyph in tool/, so that
# the main window tints its tool-bar images without decoding two dozen pictures at its start.
# Run again after changing a picture in tool/ (a test compares the two).
import os, struct, zlib

here = os.path.dirname(os.path.abspath(__file__))


def alpha_of(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert (depth, colour, interlace) == (8, 6, 0), path  # 8-bit RGBA, not interlaced
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, bpp = zlib.decompress(idat), width * 4, 4
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    assert (width, height) == (16, 16), path
    return bytes(row[x * 4 + 3] for row in rows for x in range(width))


names = sorted(f[:-4] for f in os.listdir(os.path.join(here, 'tool')) if f.endswith('.png'))
out = ['// Made by core/forms/icons/make-tool-masks.py from core/forms/icons/tool/*.png: do not edit.',
       '#pragma once', '', 'struct ToolGlyphMask', '{', '    const char *glyph;',
       '    unsigned char alpha[256]; // 16 rows of 16', '};', '',
       'inline constexpr ToolGlyphMask toolGlyphMasks[] = {']
for name in names:
    alpha = alpha_of(os.path.join(here, 'tool', name + '.png'))
    out.append('    {"%s",' % name)
    for row in range(16):
        out.append('     ' + ''.join('%d,' % v for v in alpha[row * 16:row * 16 + 16]))
    out.append('    },')
out.append('};')
open(os.path.join(here, '..', 'ToolGlyphMasks.h'), 'w').write('\n'.join(out) + '\n')
