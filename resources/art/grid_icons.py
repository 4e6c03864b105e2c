#!/usr/bin/env python3
"""Writes the SVG sources of the drug grid's icons and of the interaction
pages' pictures (one drawing style: dark outline #2b3e50, soft top-to-bottom
gradients, no pure white inside the drawing so that the grids' white-keyed
transparency never punches holes; the doping icons avoid pure magenta, their
key colour). Then run ./render.py on the written names.

Usage: resources/art/grid_icons.py   (writes the *.svg beside itself and
prints their names)
"""
import pathlib

ART = pathlib.Path(__file__).resolve().parent
INK = "#2b3e50"
FONT = "DejaVu Sans"
HILITE = "#fdfdfd"

GRADS = {
    "red": ("#f07a6e", "#c2362e"),
    "orange": ("#f7ab5a", "#d46f1c"),
    "amber": ("#fbd160", "#e0a21b"),
    "yellow": ("#fff27a", "#e8c82a"),
    "lime": ("#c9ec79", "#8cbf32"),
    "green": ("#7fd39a", "#2f8a55"),
    "teal": ("#72d0c8", "#238f86"),
    "blue": ("#7ab6ec", "#2a6ebb"),
    "navy": ("#6d8fc4", "#2c4a7d"),
    "purple": ("#c98ad4", "#7b3d8a"),
    "grey": ("#cfd6de", "#8a96a3"),
    "paper": ("#fbfbf6", "#e4e6e0"),
    "skin": ("#f6efe3", "#dccdb4"),
}

# Colours of the interaction levels, most severe first.
LEVEL_COLOURS = ["red", "orange", "amber", "yellow", "lime", "green", "teal"]


def svg(size, body, grads=()):
    defs = "".join(
        f'<linearGradient id="{g}" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{GRADS[g][0]}"/><stop offset="1" stop-color="{GRADS[g][1]}"/></linearGradient>'
        for g in sorted(set(grads)))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def text(x, y, s, size, fill=HILITE, weight="bold", anchor="middle", spacing=0):
    ls = f' letter-spacing="{spacing}"' if spacing else ""
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}"{ls}>{s}</text>')


def badge(label, grad, size=8.5, spacing=0):
    """Prescription status: a rounded square badge with its letters."""
    body = (f'<rect x="0.5" y="1.5" width="15" height="13" rx="3" fill="url(#{grad})" stroke="{INK}" stroke-width="1"/>'
            + text(8, 11.3, label, size, spacing=spacing))
    return svg(16, body, [grad])


def disc(label, grad, fill=HILITE):
    """Warning level: a disc with its number."""
    body = (f'<circle cx="8" cy="8" r="7" fill="url(#{grad})" stroke="{INK}" stroke-width="1"/>'
            + text(8, 11.6, label, 10, fill=fill))
    return svg(16, body, [grad])


def hexagon(label, grad, fill=HILITE):
    """Doping: a hexagon with the category letter."""
    pts = "8,0.7 14.5,4.4 14.5,11.6 8,15.3 1.5,11.6 1.5,4.4"
    body = (f'<polygon points="{pts}" fill="url(#{grad})" stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>'
            + text(8, 11.6, label, 9.5, fill=fill))
    return svg(16, body, [grad])


def leaf(grad):
    body = (f'<path d="M2.5 13.5 C2 6 7 1.8 14 2 C14.2 9 10 14 2.5 13.5 Z" fill="url(#{grad})" stroke="{INK}" '
            f'stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M2.5 13.5 L10.5 5.5" stroke="{INK}" stroke-width="1" stroke-linecap="round"/>'
            f'<path d="M6 10 L6 7 M8.3 7.7 L8.3 5.2" stroke="{INK}" stroke-width="0.8" stroke-linecap="round" opacity="0.7"/>')
    return svg(16, body, [grad])


def prescription(mark):
    """Subsidy title: a prescription sheet with a mark at its lower right."""
    sheet = (f'<path d="M1.5 0.5 H9 L12 3.5 V13 H1.5 Z" fill="url(#paper)" stroke="{INK}" stroke-width="1" '
             f'stroke-linejoin="round"/>'
             f'<path d="M9 0.5 V3.5 H12" fill="none" stroke="{INK}" stroke-width="0.8"/>'
             f'<path d="M3.5 4.5 H8 M3.5 7 H10 M3.5 9.5 H7.5" stroke="{INK}" stroke-width="1" opacity="0.75"/>')
    if mark == "yes":
        m = (f'<circle cx="11.5" cy="11.5" r="4" fill="url(#green)" stroke="{INK}" stroke-width="1"/>'
             f'<path d="M9.4 11.6 L11 13.1 L13.6 10" fill="none" stroke="{HILITE}" stroke-width="1.5" '
             f'stroke-linecap="round" stroke-linejoin="round"/>')
        g = ["paper", "green"]
    elif mark == "no":
        m = (f'<circle cx="11.5" cy="11.5" r="4" fill="url(#red)" stroke="{INK}" stroke-width="1"/>'
             f'<path d="M9.9 9.9 L13.1 13.1 M13.1 9.9 L9.9 13.1" stroke="{HILITE}" stroke-width="1.5" '
             f'stroke-linecap="round"/>')
        g = ["paper", "red"]
    else:
        m = (f'<circle cx="11.5" cy="11.5" r="4" fill="url(#amber)" stroke="{INK}" stroke-width="1"/>'
             + text(11.5, 14.2, "?", 6.8, fill=INK))
        g = ["paper", "amber"]
    return svg(16, sheet + m, g)


def icons():
    out = {}
    out["imgVN"] = badge("VN", "green", 7.2, -0.4)
    out["imgI"] = badge("I", "navy")
    out["imgJ"] = badge("J", "teal")
    out["imgV"] = badge("V", "blue")
    out["imgSZ"] = badge("SZ", "purple", 7.2, -0.4)
    # enhanced control: a shield with an exclamation mark
    out["imgEll"] = svg(16, f'<path d="M8 0.7 L14 3 V7.5 C14 11.3 11.3 14 8 15.3 C4.7 14 2 11.3 2 7.5 V3 Z" '
                            f'fill="url(#red)" stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>'
                        + text(8, 12, "!", 10), ["red"])
    # shortage: a delivery truck
    out["imgTruck"] = svg(16, f'<rect x="0.5" y="3.5" width="9" height="7.5" rx="1" fill="url(#orange)" '
                              f'stroke="{INK}" stroke-width="1"/>'
                              f'<path d="M9.5 6 H12.6 L15.5 8.8 V11 H9.5 Z" fill="url(#grey)" stroke="{INK}" '
                              f'stroke-width="1" stroke-linejoin="round"/>'
                              f'<path d="M10.8 7 H12.2 L13.9 8.7 H10.8 Z" fill="#bfe3f7"/>'
                              f'<circle cx="4" cy="12.3" r="2" fill="#5b6773" stroke="{INK}" stroke-width="1"/>'
                              f'<circle cx="12.2" cy="12.3" r="2" fill="#5b6773" stroke="{INK}" stroke-width="1"/>',
                        ["orange", "grey"])
    out["imgLeafRed"] = leaf("red")
    out["imgLeafYellow"] = leaf("yellow")
    for i, g in enumerate(LEVEL_COLOURS, start=1):
        out[f"imgInt{i}"] = disc(str(i), g, fill=INK if g in ("yellow", "amber", "lime") else HILITE)
    out["imgIntX"] = svg(16, f'<circle cx="8" cy="8" r="7" fill="url(#red)" stroke="{INK}" stroke-width="1"/>'
                             f'<path d="M5 5 L11 11 M11 5 L5 11" stroke="{HILITE}" stroke-width="2.2" '
                             f'stroke-linecap="round"/>', ["red"])
    out["imgIntPipa"] = svg(16, f'<circle cx="8" cy="8" r="7" fill="url(#green)" stroke="{INK}" stroke-width="1"/>'
                                f'<path d="M4.6 8.3 L7 10.7 L11.6 5.6" fill="none" stroke="{HILITE}" '
                                f'stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>', ["green"])
    out["imgWadaS"] = hexagon("S", "red")
    out["imgWadaP"] = hexagon("P", "orange")
    out["imgWadaYellow"] = hexagon("!", "yellow", fill=INK)
    # low turnover: a box with a downward arrow
    out["imgOk"] = svg(16, f'<rect x="1.5" y="1.5" width="13" height="13" rx="2.5" fill="url(#blue)" '
                           f'stroke="{INK}" stroke-width="1"/>'
                           f'<path d="M8 4 V11.5 M4.8 8.6 L8 11.8 L11.2 8.6" fill="none" stroke="{HILITE}" '
                           f'stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>', ["blue"])
    out["imgVenyYes"] = prescription("yes")
    out["imgVenyNo"] = prescription("no")
    out["imgVenyMaybe"] = prescription("maybe")
    # price of a pack without subsidy: a coin with an exclamation mark
    out["imgFelk"] = svg(16, f'<circle cx="8" cy="8" r="6.5" fill="url(#amber)" stroke="{INK}" stroke-width="1"/>'
                             f'<circle cx="8" cy="8" r="4.6" fill="none" stroke="{INK}" stroke-width="0.6" '
                             f'opacity="0.5"/>' + text(8, 11.4, "!", 9, fill=INK), ["amber"])
    # kinds of the type-ahead list's entries
    out["imgPill"] = svg(16, f'<g transform="rotate(-40 8 8)"><rect x="1" y="4.5" width="14" height="7" rx="3.5" '
                             f'fill="url(#skin)" stroke="{INK}" stroke-width="1"/>'
                             f'<path d="M8 4.5 H4.5 A3.5 3.5 0 0 0 4.5 11.5 H8 Z" fill="url(#red)" stroke="{INK}" '
                             f'stroke-width="1"/></g>', ["skin", "red"])
    out["imgMolecule"] = svg(16, f'<path d="M4 4.5 L11.5 3.5 L12 11.5 L5 12.5 Z M4 4.5 L12 11.5" fill="none" '
                                 f'stroke="{INK}" stroke-width="1.2"/>'
                                 f'<circle cx="4" cy="4.5" r="3" fill="url(#blue)" stroke="{INK}" stroke-width="1"/>'
                                 f'<circle cx="11.5" cy="3.5" r="2.5" fill="url(#red)" stroke="{INK}" stroke-width="1"/>'
                                 f'<circle cx="12" cy="11.5" r="3" fill="url(#green)" stroke="{INK}" stroke-width="1"/>'
                                 f'<circle cx="5" cy="12.5" r="2.5" fill="url(#blue)" stroke="{INK}" stroke-width="1"/>',
                             ["blue", "red", "green"])
    # a medical aid: an adhesive plaster
    def plaster(cx, cy, length, width):
        x, y = cx - length / 2, cy - width / 2
        pad = length * 0.34
        dots = "".join(f'<circle cx="{cx + dx}" cy="{cy + dy}" r="0.55" fill="{INK}" opacity="0.55"/>'
                       for dx in (-pad / 4, pad / 4) for dy in (-width / 6, width / 6))
        return (f'<g transform="rotate(-45 {cx} {cy})"><rect x="{x}" y="{y}" width="{length}" height="{width}" '
                f'rx="{width / 2}" fill="url(#skin)" stroke="{INK}" stroke-width="1"/>'
                f'<rect x="{cx - pad / 2}" y="{y + 0.5}" width="{pad}" height="{width - 1}" fill="url(#orange)" '
                f'opacity="0.85"/>{dots}</g>')
    out["imgGyse"] = svg(16, plaster(8, 8, 17, 7), ["skin", "orange"])
    # a group of aids: a folder with a plaster on it
    out["imgGyseGroup"] = svg(16, f'<path d="M0.5 2.5 H6 L7.5 4 H15.5 V14.5 H0.5 Z" fill="url(#blue)" '
                                  f'stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>'
                                  + plaster(8, 9.5, 11.5, 5), ["blue", "skin", "orange"])
    return out


def level_header(level):
    """Level header of the interaction pages: the level's disc, 20 px."""
    g = LEVEL_COLOURS[level - 1] if 1 <= level <= 7 else ("grey" if level > 10 else "teal")
    label = str(level)
    size = 11 if len(label) == 1 else 8.5
    body = (f'<circle cx="10" cy="10" r="9" fill="url(#{g})" stroke="{INK}" stroke-width="1.2"/>'
            + text(10, 10 + size * 0.37, label, size, fill=INK if g in ("yellow", "amber", "lime", "grey") else HILITE))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">'
            f'<defs><linearGradient id="{g}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{GRADS[g][0]}"/>'
            f'<stop offset="1" stop-color="{GRADS[g][1]}"/></linearGradient></defs>{body}</svg>\n')


def pages():
    out = {}
    for level in range(1, 100):
        out[f"intLevel{level}"] = level_header(level)
    # a pair of drugs: two capsules crossing with a spark between them
    out["interaction"] = svg(32, f'<g transform="rotate(-35 11 16)"><rect x="2" y="11" width="18" height="10" rx="5" '
                                 f'fill="url(#blue)" stroke="{INK}" stroke-width="1.4"/></g>'
                                 f'<g transform="rotate(35 21 16)"><rect x="12" y="11" width="18" height="10" rx="5" '
                                 f'fill="url(#red)" stroke="{INK}" stroke-width="1.4"/></g>'
                                 f'<path d="M17 3 L13.5 11 H17 L14.5 18 L21 9 H17.5 L20 3 Z" fill="url(#yellow)" '
                                 f'stroke="{INK}" stroke-width="1.1" stroke-linejoin="round"/>', ["blue", "red", "yellow"])
    bonds = [(9, 9, 22, 7), (22, 7, 25, 20), (25, 20, 13, 24), (13, 24, 9, 9)]
    atoms = [(9, 9, "blue"), (22, 7, "red"), (25, 20, "green"), (13, 24, "blue"), (16.5, 15, "grey")]
    mol = "".join(f'<line x1="{a}" y1="{b}" x2="{c}" y2="{d}" stroke="{INK}" stroke-width="2"/>' for a, b, c, d in bonds)
    mol += "".join(f'<line x1="{x}" y1="{y}" x2="16.5" y2="15" stroke="{INK}" stroke-width="1.5"/>'
                   for x, y, _ in atoms[:4])
    mol += "".join(f'<circle cx="{x}" cy="{y}" r="{5 if g != "grey" else 4}" fill="url(#{g})" stroke="{INK}" '
                   f'stroke-width="1.3"/>' for x, y, g in atoms)
    out["molecule32"] = svg(32, mol, ["blue", "red", "green", "grey"])
    out["chem32"] = svg(32, f'<path d="M12 3 H20 M13 3 V12 L5 26 C4 28 5 29.5 7 29.5 H25 C27 29.5 28 28 27 26 L19 12 V3" '
                            f'fill="url(#paper)" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>'
                            f'<path d="M9 20 H23 L26.2 26.2 C27 28 26 28.6 25 28.6 H7 C6 28.6 5 28 5.8 26.2 Z" '
                            f'fill="url(#green)"/>'
                            f'<circle cx="13" cy="24" r="1.6" fill="{HILITE}" opacity="0.8"/>'
                            f'<circle cx="18" cy="22" r="1.1" fill="{HILITE}" opacity="0.8"/>', ["paper", "green"])
    out["pill32"] = svg(32, f'<g transform="rotate(-40 16 16)"><rect x="3" y="10" width="26" height="12" rx="6" '
                            f'fill="url(#skin)" stroke="{INK}" stroke-width="1.5"/>'
                            f'<path d="M16 10 H9 A6 6 0 0 0 9 22 H16 Z" fill="url(#red)" stroke="{INK}" '
                            f'stroke-width="1.5"/><rect x="7" y="12.3" width="7" height="2" rx="1" fill="{HILITE}" '
                            f'opacity="0.6"/></g>', ["skin", "red"])
    return out


def cell_background():
    """Background of the page title cells: a soft band with a rule at the bottom."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="64" viewBox="0 0 8 64">'
            '<defs><linearGradient id="band" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#f5f7fa"/>'
            '<stop offset="1" stop-color="#dde4ed"/></linearGradient></defs>'
            '<rect width="8" height="64" fill="url(#band)"/><rect y="62" width="8" height="2" fill="#b7c3d1"/></svg>\n')


def main():
    files = {**icons(), **pages(), "cellBk": cell_background()}
    for name, content in files.items():
        (ART / f"{name}.svg").write_text(content, encoding="utf-8")
        print(f"{name}.svg")


if __name__ == "__main__":
    main()
