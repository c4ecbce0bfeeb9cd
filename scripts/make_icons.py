#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's icons as SVG files into src/res/icons.

The state icons (a mailbox: empty, holding 1 to 8 or 9+ letters, in error, closed with its
flag up), the application icon and the eleven tool bar images. Everything is drawn on a
32 by 32 grid with strong outlines so that it reads at 16 pixels and on light and dark
backgrounds; digits are strokes, not text, so no font is needed to show them.

Run it again after a change: /usr/bin/python3 scripts/make_icons.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "res", "icons")

INK = "#1d2b3d"        # outlines
BLUE = "#3f78c8"       # mailbox body
BLUE_LIGHT = "#6a9be0"  # closed door
HOLE = "#111a28"       # the open mailbox's inside
RED = "#d42020"
RED_DARK = "#7c0e0e"
WHITE = "#ffffff"
PAPER = "#fbfbf7"
WOOD = "#8a5a2b"
GOLD = "#f5c518"
SAND = "#e0a030"
GLASS = "#dcecfb"
SKIN = "#f2c6a0"

# Digits on a 3 by 6 grid, as stroked polylines (each a list of points).
DIGITS = {
    "1": [[(0.6, 1.2), (1.8, 0), (1.8, 6)]],
    "2": [[(0, 0), (3, 0), (3, 3), (0, 3), (0, 6), (3, 6)]],
    "3": [[(0, 0), (3, 0), (3, 6), (0, 6)], [(0.6, 3), (3, 3)]],
    "4": [[(0, 0), (0, 3.6), (3, 3.6)], [(2.4, 1.2), (2.4, 6)]],
    "5": [[(3, 0), (0, 0), (0, 3), (3, 3), (3, 6), (0, 6)]],
    "6": [[(3, 0), (0, 0), (0, 6), (3, 6), (3, 3), (0, 3)]],
    "7": [[(0, 0), (3, 0), (1.2, 6)]],
    "8": [[(0, 0), (3, 0), (3, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "9": [[(3, 3), (0, 3), (0, 0), (3, 0), (3, 6), (0, 6)]],
    "+": [[(0, 3), (3, 3)], [(1.5, 1.5), (1.5, 4.5)]],
}


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
            'viewBox="0 0 32 32">\n' + body + "</svg>\n")


def glyph(char, x, y, scale, width, color=WHITE):
    """The digit `char` with its top left corner at (x, y), grid units of `scale`."""
    paths = []
    for line in DIGITS[char]:
        points = " L".join(f"{x + px * scale:.2f},{y + py * scale:.2f}" for px, py in line)
        paths.append(f"M{points}")
    return (f'<path d="{" ".join(paths)}" fill="none" stroke="{color}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>\n')


# ---- The mailbox ----

def mailbox_body():
    return (f'<path d="M5,30 V14 A11,11 0 0 1 27,14 V30 Z" fill="{BLUE}" stroke="{INK}" '
            'stroke-width="1.6" stroke-linejoin="round"/>\n')


def opening():
    return f'<path d="M8.5,28 V15 A7.5,7.5 0 0 1 23.5,15 V28 Z" fill="{HOLE}"/>\n'


def closed_door():
    return (f'<path d="M8.5,28 V15 A7.5,7.5 0 0 1 23.5,15 V28 Z" fill="{BLUE_LIGHT}" '
            f'stroke="{INK}" stroke-width="1.2"/>\n'
            f'<circle cx="16" cy="19" r="1.6" fill="{GOLD}" stroke="{INK}" stroke-width="0.8"/>\n')


def letter():
    return (f'<rect x="7" y="11" width="14" height="9.5" rx="0.8" fill="{PAPER}" stroke="{INK}" '
            'stroke-width="1.1"/>\n'
            f'<path d="M7.4,11.6 L14,16.2 L20.6,11.6" fill="none" stroke="{INK}" '
            'stroke-width="1.1" stroke-linejoin="round"/>\n')


def raised_flag():
    return (f'<rect x="26" y="5" width="2.2" height="16" fill="{INK}"/>\n'
            f'<path d="M27.8,5 H31.6 V11 H27.8 Z" fill="{RED}" stroke="{RED_DARK}" '
            'stroke-width="0.9" stroke-linejoin="round"/>\n')


def badge(text):
    """A red counter in the bottom right corner holding `text` (one digit or "9+")."""
    if len(text) == 1:
        shape = (f'<circle cx="23" cy="23" r="8.3" fill="{RED}" stroke="{WHITE}" '
                 'stroke-width="1.5"/>\n')
        return shape + glyph(text, 21.2, 19.4, 1.2, 2.1)
    shape = (f'<rect x="12.5" y="15.2" width="19" height="15.8" rx="7.2" fill="{RED}" '
             f'stroke="{WHITE}" stroke-width="1.5"/>\n')
    return shape + glyph(text[0], 15.6, 19.4, 1.2, 2.1) + glyph(text[1], 22.8, 19.4, 1.5, 2.1)


def red_cross():
    lines = "M7,9 L25,27 M25,9 L7,27"
    return (f'<path d="{lines}" stroke="{WHITE}" stroke-width="6.5" stroke-linecap="round"/>\n'
            f'<path d="{lines}" stroke="{RED}" stroke-width="4" stroke-linecap="round"/>\n')


def state_icons():
    icons = {
        "state-200": mailbox_body() + opening(),
        "state-123": mailbox_body() + opening() + red_cross(),
        "state-124": mailbox_body() + closed_door() + raised_flag(),
        "larkbell": mailbox_body() + opening() + letter() + raised_flag(),
    }
    for count in range(1, 9):
        icons[f"state-{200 + count}"] = mailbox_body() + opening() + letter() + badge(str(count))
    icons["state-209"] = mailbox_body() + opening() + letter() + badge("9+")
    return icons


# ---- The tool bar ----

def eraser():
    return (f'<path d="M3.5,28.5 H28.5" stroke="{INK}" stroke-width="1.4" '
            'stroke-linecap="round"/>\n'
            f'<path d="M4.5,20 L17,7.5 L27,17.5 L16,28.5 H12.5 Z" fill="#f29ab6" stroke="{INK}" '
            'stroke-width="1.5" stroke-linejoin="round"/>\n'
            f'<path d="M10.5,14 L20.5,24" stroke="{BLUE}" stroke-width="3.6"/>\n'
            f'<path d="M4.5,20 L17,7.5 L27,17.5 L16,28.5 H12.5 Z" fill="none" stroke="{INK}" '
            'stroke-width="1.5" stroke-linejoin="round"/>\n')


def envelope(x=3, y=7, w=26, h=18):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1.2" fill="{PAPER}" '
            f'stroke="{INK}" stroke-width="1.6"/>\n'
            f'<path d="M{x + 0.6},{y + 0.8} L{x + w / 2},{y + h * 0.58} L{x + w - 0.6},{y + 0.8}" '
            f'fill="none" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>\n')


def stop_sign():
    return (f'<path d="M11,3 H21 L29,11 V21 L21,29 H11 L3,21 V11 Z" fill="{RED}" '
            f'stroke="{RED_DARK}" stroke-width="1.6" stroke-linejoin="round"/>\n'
            f'<rect x="8" y="13.5" width="16" height="5" rx="1" fill="{WHITE}"/>\n')


def page_and_pen():
    return (f'<path d="M5,3 H17 L22,8 V29 H5 Z" fill="{PAPER}" stroke="{INK}" '
            'stroke-width="1.5" stroke-linejoin="round"/>\n'
            f'<path d="M8.5,11 H18 M8.5,15 H18 M8.5,19 H14" stroke="{INK}" stroke-width="1.3"/>\n'
            f'<path d="M14,28 L15,23.5 L27,11.5 L30,14.5 L18,26.5 Z" fill="{GOLD}" stroke="{INK}" '
            'stroke-width="1.4" stroke-linejoin="round"/>\n'
            f'<path d="M14,28 L15,23.5 L18,26.5 Z" fill="{INK}"/>\n')


def wand():
    def star(cx, cy, r):
        s = r * 0.3
        return (f'<path d="M{cx},{cy - r} L{cx + s},{cy - s} L{cx + r},{cy} L{cx + s},{cy + s} '
                f'L{cx},{cy + r} L{cx - s},{cy + s} L{cx - r},{cy} L{cx - s},{cy - s} Z" '
                f'fill="{GOLD}" stroke="#8a6a00" stroke-width="0.8" stroke-linejoin="round"/>\n')
    return (f'<path d="M4.5,28 L19,13.5" stroke="{INK}" stroke-width="4.2" '
            'stroke-linecap="round"/>\n'
            f'<path d="M16.6,15.9 L19,13.5" stroke="{WHITE}" stroke-width="2.2" '
            'stroke-linecap="round"/>\n'
            + star(24, 8, 5.5) + star(12.5, 6.5, 3.5) + star(26, 19.5, 3.5))


def hourglass():
    return (f'<path d="M10,6 H22 C22,11 17.5,13.5 17.5,16 C17.5,18.5 22,21 22,26 H10 '
            f'C10,21 14.5,18.5 14.5,16 C14.5,13.5 10,11 10,6 Z" fill="{GLASS}" stroke="{INK}" '
            'stroke-width="1.4" stroke-linejoin="round"/>\n'
            f'<path d="M11.6,25 C12,21.5 15,21 16,19 C17,21 20,21.5 20.4,25 Z" fill="{SAND}"/>\n'
            f'<path d="M12.6,9 H19.4 C18.6,11 16.8,12 16,13 C15.2,12 13.4,11 12.6,9 Z" '
            f'fill="{SAND}"/>\n'
            f'<rect x="7" y="3" width="18" height="3.4" rx="1" fill="{WOOD}" stroke="{INK}" '
            'stroke-width="1.2"/>\n'
            f'<rect x="7" y="25.6" width="18" height="3.4" rx="1" fill="{WOOD}" stroke="{INK}" '
            'stroke-width="1.2"/>\n')


def crossed_hourglass():
    line = "M4.5,27.5 L27.5,4.5"
    return (hourglass() +
            f'<path d="{line}" stroke="{WHITE}" stroke-width="6" stroke-linecap="round"/>\n'
            f'<path d="{line}" stroke="{RED}" stroke-width="3.6" stroke-linecap="round"/>\n')


def question_mark():
    return (f'<circle cx="16" cy="16" r="13.5" fill="{BLUE}" stroke="{INK}" stroke-width="1.5"/>\n'
            f'<path d="M11.3,12.3 A4.8,4.8 0 1 1 18.6,16.2 C16.8,17.4 16,18.2 16,20.4" fill="none" '
            f'stroke="{WHITE}" stroke-width="3.3" stroke-linecap="round"/>\n'
            f'<circle cx="16" cy="25" r="2.1" fill="{WHITE}"/>\n')


def printer():
    return (f'<rect x="9" y="3" width="14" height="10" fill="{PAPER}" stroke="{INK}" '
            'stroke-width="1.4"/>\n'
            f'<rect x="3.5" y="11" width="25" height="12" rx="2" fill="#8d99a6" stroke="{INK}" '
            'stroke-width="1.5"/>\n'
            f'<circle cx="24.5" cy="15" r="1.3" fill="#5ad05a"/>\n'
            f'<rect x="9" y="19" width="14" height="10" fill="{PAPER}" stroke="{INK}" '
            'stroke-width="1.4"/>\n'
            f'<path d="M11.5,23 H20.5 M11.5,26 H18" stroke="{INK}" stroke-width="1.2"/>\n')


def hand_on_letter():
    hand = ("M13.5,30.5 C11.5,27.5 11,24.5 13,21.5 L13,14 A1.6,1.6 0 0 1 16.2,14 L16.2,20 "
            "L16.2,12 A1.6,1.6 0 0 1 19.4,12 L19.4,20 L19.4,13 A1.6,1.6 0 0 1 22.6,13 L22.6,20.5 "
            "L22.6,16 A1.6,1.6 0 0 1 25.8,16 L25.8,24 C25.8,28 24,30.5 21,30.5 Z")
    return (envelope(2, 4, 22, 15) +
            f'<path d="{hand}" fill="{SKIN}" stroke="#7a4a2a" stroke-width="1.3" '
            'stroke-linejoin="round"/>\n')


def magnifier():
    return (f'<path d="M19.5,19.5 L28,28" stroke="{WOOD}" stroke-width="5" '
            'stroke-linecap="round"/>\n'
            f'<path d="M19.5,19.5 L28,28" stroke="{INK}" stroke-width="1" '
            'stroke-linecap="round" opacity="0.5"/>\n'
            f'<circle cx="13" cy="13" r="9" fill="{GLASS}" stroke="{INK}" stroke-width="3"/>\n'
            f'<path d="M8.5,11.5 A5,5 0 0 1 12,8" fill="none" stroke="{WHITE}" '
            'stroke-width="1.8" stroke-linecap="round"/>\n')


def tool_icons():
    drawings = [eraser(), envelope(), stop_sign(), page_and_pen(), wand(), hourglass(),
                crossed_hourglass(), question_mark(), printer(), hand_on_letter(), magnifier()]
    return {f"tool-{index}": body for index, body in enumerate(drawings)}


def main():
    os.makedirs(OUT, exist_ok=True)
    icons = {**state_icons(), **tool_icons()}
    for name, body in sorted(icons.items()):
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="ascii") as out:
            out.write(svg(body))
    print(f"{len(icons)} icons in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
