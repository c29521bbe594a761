#!/usr/bin/env python3
"""Draws the panels' background pictures (background.bmp, or the file a
window names, beside each panel.cfg): the cockpit's panel in its dark paint, with a raised plate
under each group of instruments and a screw at each plate's corners.

The pictures are drawn at half the window's size as 8-bit bitmaps (the
bench scales a window's background to the window); run this again after
moving a group. Plates are given in window units: x, y, width, height.

A panel may also carry engraved placards, each naming the switch above it
(whose own picture cannot): a black placard with its words cut in white,
centred under the switch, in a pixel font of the few letters they need.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 2  # window units per picture pixel

# The palette: panel paint, its shadowed edge, plate paint, plate edge,
# screw head, screw slot.
PALETTE = [
    (0x26, 0x2b, 0x2d),
    (0x16, 0x19, 0x1a),
    (0x3a, 0x43, 0x46),
    (0x55, 0x60, 0x63),
    (0x8a, 0x90, 0x92),
    (0x30, 0x33, 0x34),
]
PANEL, EDGE, PLATE, PLATE_EDGE, SCREW, SLOT = range(6)
# Added only to the palettes of pictures with placards: the placard's black
# and its engraving.
PLACARD_PALETTE = [
    (0x10, 0x12, 0x13),
    (0xe4, 0xe6, 0xde),
]
PLACARD, ENGRAVING = range(len(PALETTE), len(PALETTE) + len(PLACARD_PALETTE))

# The placards' letters, five pixels high, one pixel apart.
GLYPHS = {
    "А": [".#.", "#.#", "###", "#.#", "#.#"],
    "В": ["##.", "#.#", "##.", "#.#", "##."],
    "Г": ["###", "#..", "#..", "#..", "#.."],
    "Е": ["###", "#..", "##.", "#..", "###"],
    "З": ["##.", "..#", ".#.", "..#", "##."],
    "К": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "М": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "Н": ["#.#", "#.#", "###", "#.#", "#.#"],
    "С": [".##", "#..", "#..", "#..", ".##"],
    "Т": ["###", ".#.", ".#.", ".#.", ".#."],
    "У": ["#.#", "#.#", ".##", "..#", "##."],
    "Ш": ["#.#.#", "#.#.#", "#.#.#", "#.#.#", "#####"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "5": ["###", "#..", "##.", "..#", "##."],
    "-": ["...", "...", "###", "...", "..."],
    ".": [".", ".", ".", ".", "#"],
    " ": [".", ".", ".", ".", "."],
}
GLYPH_HEIGHT = 5
PLACARD_LINES = 2  # every placard two lines high, its words centred


def word_width(word):
    return sum(len(GLYPHS[ch][0]) for ch in word) + len(word) - 1

# Each picture: its panel folder and file, the window's size, the plates,
# and its placards: the centre of the switch above in window units, the
# top of the placard, and its lines.
PANELS = {
    ("toral", "power_plant.bmp"): ((1190, 490), [
        (5, 5, 1180, 236),      # gas temperatures, rotor pitch, engine speeds
        (5, 245, 700, 238),     # breakers, fuel valves, stop levers, switches
    ], [
        # Under the breakers and switches, whose pictures are all alike.
        (33, 382, ["АЗС", "УШВ"]),
        (89, 382, ["АЗС", "КТА-5"]),
        (563, 382, ["АККУМ."]),
        (619, 382, ["ГЕН. 1"]),
        (675, 382, ["ГЕН. 2"]),
    ]),
    ("toral", "start_panel.bmp"): ((320, 300), [
        (2, 2, 316, 296),       # the start panel and its breaker
    ]),
    "veska": ((1600, 770), [
        (10, 10, 884, 320),     # flight instruments
        (894, 30, 170, 244),    # battery and generator switches
        (10, 330, 1060, 320),   # radio compass, fuel, drift
        (1069, 10, 521, 749),   # electrical panel
    ]),
    "jet": ((1120, 800), [
        (10, 10, 1100, 220),    # engine speeds, levers, gas temperature
        (10, 240, 1100, 292),   # fuel flow meters
        (10, 542, 1100, 248),   # flight instruments, engine 1, gear
    ]),
    "fuel": ((880, 500), [
        (10, 10, 640, 320),     # quantity indicator and its selector
        (650, 10, 220, 320),    # breaker, pump switches, warning light
        (10, 330, 490, 160),    # pump lights
    ]),
    "navigation": ((660, 680), [
        (10, 10, 320, 320),     # gyromagnetic compass
        (330, 10, 320, 300),    # heading display, radio
        (10, 330, 640, 340),    # direction finder and its key
    ]),
}


def draw(size, plates, placards=()):
    w, h = size[0] // SCALE, size[1] // SCALE
    px = [[PANEL] * w for _ in range(h)]

    def fill(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(h, y1)):
            row = px[y]
            for x in range(max(0, x0), min(w, x1)):
                row[x] = c

    # The panel's frame in shadow.
    fill(0, 0, w, 2, EDGE)
    fill(0, h - 2, w, h, EDGE)
    fill(0, 0, 2, h, EDGE)
    fill(w - 2, 0, w, h, EDGE)
    for (x, y, pw, ph) in plates:
        x0, y0, x1, y1 = x // SCALE, y // SCALE, (x + pw) // SCALE, (y + ph) // SCALE
        fill(x0 + 1, y0 + 1, x1 + 1, y1 + 1, EDGE)  # its shadow
        fill(x0, y0, x1, y1, PLATE_EDGE)
        fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, PLATE)
        for (cx, cy) in ((x0 + 4, y0 + 4), (x1 - 5, y0 + 4), (x0 + 4, y1 - 5), (x1 - 5, y1 - 5)):
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    if dx * dx + dy * dy <= 5 and 0 <= cy + dy < h and 0 <= cx + dx < w:
                        px[cy + dy][cx + dx] = SLOT if dy == dx else SCREW
    for (cx, top, lines) in placards:
        # A pixel of margin round the widest word, two above and below.
        pw = max(word_width(word) for word in lines) + 4
        ph = PLACARD_LINES * (GLYPH_HEIGHT + 1) - 1 + 4
        x0, y0 = cx // SCALE - pw // 2, top // SCALE
        fill(x0, y0, x0 + pw, y0 + ph, PLACARD)
        y = y0 + 2 + (PLACARD_LINES - len(lines)) * (GLYPH_HEIGHT + 1) // 2
        for word in lines:
            x = cx // SCALE - word_width(word) // 2
            for ch in word:
                glyph = GLYPHS[ch]
                for gy, row in enumerate(glyph):
                    for gx, bit in enumerate(row):
                        if bit == "#":
                            px[y + gy][x + gx] = ENGRAVING
                x += len(glyph[0]) + 1
            y += GLYPH_HEIGHT + 1
    return w, h, px


def write_bmp(path, w, h, px, palette_colours):
    stride = (w + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        pixels += bytes(px[y]) + bytes(stride - w)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette_colours)
    palette += bytes(4 * (256 - len(palette_colours)))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


if __name__ == "__main__":
    for name, (size, plates, *placards) in PANELS.items():
        folder, file = name if isinstance(name, tuple) else (name, "background.bmp")
        w, h, px = draw(size, plates, *placards)
        colours = PALETTE + PLACARD_PALETTE if placards else PALETTE
        write_bmp(os.path.join(HERE, folder, file), w, h, px, colours)
        print(os.path.join(folder, file), w, "x", h)
