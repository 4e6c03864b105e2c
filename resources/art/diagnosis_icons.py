#!/usr/bin/env python3
"""Writes the SVG sources of the diagnosis window's pictures, in the style of
tile_icons.py:

- 48 x 48 tiles (active_/passive_): MML (protocols: a document with a seal),
  labor (a test tube), books (a stack of books), book (one open book); the
  window's button bar and the extra buttons of the knowledge page viewer.
- 16 x 16 grid icons, one per document column of the diagnosis grid:
  bnoProt, bnoFinProt, bnoLaw, bnoPill, bnoArticle, bnoLabor, bnoMsd.
- 16 x 16 page pictures of the knowledge pages: ML, IE, P (protocol kinds),
  finProt, gpUpdate16, labor16, book16.

Then run ./render.py on the written names.

Usage: resources/art/diagnosis_icons.py   (prints the names it wrote)
"""
import pathlib

from tile_icons import DEFS, HILITE, INK, sheet, text, tile

ART = pathlib.Path(__file__).resolve().parent


def tube(x, y, s, fill="url(#green)"):
    """A test tube, s = scale (1 for 48 px)."""
    return [f'<g transform="translate({x} {y}) scale({s})">'
            f'<rect x="-7" y="-20" width="14" height="4" rx="1.5" fill="url(#grey)" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M-5.5 -16 V14 A5.5 5.5 0 0 0 5.5 14 V-16 Z" fill="url(#glass)" stroke="{INK}" stroke-width="1.6"/>'
            f'<path d="M-5.5 2 V14 A5.5 5.5 0 0 0 5.5 14 V2 Z" fill="{fill}" stroke="{INK}" stroke-width="1.2"/>'
            f'<path d="M-2.5 -12 V0" stroke="{HILITE}" stroke-width="1.5" stroke-linecap="round" opacity="0.8"/></g>']


def book(x, y, w, h, fill):
    return [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1.5" fill="{fill}" stroke="{INK}" stroke-width="1.5"/>',
            f'<rect x="{x + 3}" y="{y + 2}" width="{w - 6}" height="{h - 4}" rx="1" fill="url(#paper)" '
            f'stroke="{INK}" stroke-width="0.8" opacity="0.9"/>']


def open_book(cx, cy, s):
    return [f'<g transform="translate({cx} {cy}) scale({s})">'
            f'<path d="M0 -8 C-6 -12 -14 -12 -20 -9 V13 C-14 10 -6 10 0 14 Z" fill="url(#paper)" stroke="{INK}" '
            f'stroke-width="1.6" stroke-linejoin="round"/>'
            f'<path d="M0 -8 C6 -12 14 -12 20 -9 V13 C14 10 6 10 0 14 Z" fill="url(#paper)" stroke="{INK}" '
            f'stroke-width="1.6" stroke-linejoin="round"/>'
            f'<path d="M-16 -4 H-4 M-16 0 H-4 M-16 4 H-4 M4 -4 H16 M4 0 H16 M4 4 H16" stroke="#7b8a99" '
            f'stroke-width="1.2"/>'
            f'<path d="M0 -8 V14" stroke="{INK}" stroke-width="1.4"/></g>']


def tiles():
    out = {}
    out["MML"] = ("a protocol document with a red seal", sheet(9, 4, 28, 38) + [
        '<path d="M14 14 H30 M14 19 H30 M14 24 H26" stroke="#7b8a99" stroke-width="2"/>',
        f'<circle cx="31" cy="35" r="8" fill="url(#red)" stroke="{INK}" stroke-width="1.5"/>',
        f'<path d="M27.5 35 L30 37.5 L34.5 32.5" fill="none" stroke="{HILITE}" stroke-width="2" stroke-linecap="round"/>',
    ])
    out["labor"] = ("two test tubes", tube(18, 24, 1.0) + tube(31, 26, 0.9, "url(#red)"))
    out["books"] = ("a stack of three books", book(8, 30, 32, 9, "url(#blue)") + book(11, 20, 28, 9, "url(#green)")
                    + book(9, 10, 30, 9, "url(#red)"))
    out["book"] = ("an open book", open_book(24, 24, 1.0))
    return out


def small(name, what, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">\n'
            f'  <!-- Picture "{name}": {what} -->\n' + DEFS
            + "".join(f"  {line}\n" for line in body) + "</svg>\n")


def letter_badge(label, fill):
    size = 7 if len(label) == 1 else 6
    return [f'<rect x="1.5" y="1.5" width="13" height="13" rx="2.5" fill="{fill}" stroke="{INK}" stroke-width="1"/>',
            text(8, 11, label, size, spacing=0)]


def doc16(fill):
    return [f'<path d="M3 1.5 H10 L13 4.5 V14.5 H3 Z" fill="url(#paper)" stroke="{INK}" stroke-width="1" '
            f'stroke-linejoin="round"/>',
            '<path d="M5 6 H11 M5 8.5 H11 M5 11 H9" stroke="#7b8a99" stroke-width="1"/>',
            f'<circle cx="11.5" cy="12" r="3" fill="{fill}" stroke="{INK}" stroke-width="0.9"/>']


def smalls():
    out = {}
    out["bnoProt"] = ("professional protocol: a document with a green seal", doc16("url(#green)"))
    out["bnoFinProt"] = ("financing protocol: a document with an amber coin", doc16("url(#amber)"))
    out["bnoLaw"] = ("law: a paragraph sign", [
        f'<rect x="1.5" y="1.5" width="13" height="13" rx="2.5" fill="url(#navy)" stroke="{INK}" stroke-width="1"/>',
        text(8, 12.5, "§", 11)])
    out["bnoPill"] = ("drug therapy: a capsule", [
        f'<g transform="rotate(-40 8 8)"><rect x="1.5" y="5" width="13" height="6" rx="3" fill="url(#amber)" '
        f'stroke="{INK}" stroke-width="1"/><path d="M8 5 H4.5 A3 3 0 0 0 4.5 11 H8 Z" fill="url(#red)" '
        f'stroke="{INK}" stroke-width="1"/></g>'])
    out["bnoArticle"] = ("family-doctor article: a closed book", book(3, 1.5, 10, 13, "url(#blue)"))
    out["bnoLabor"] = ("laboratory test: a test tube", tube(8, 8.5, 0.36))
    out["bnoMsd"] = ("patient information: an open book", open_book(8, 8, 0.36))
    out["ML"] = ("methodological letter", letter_badge("ML", "url(#purple)"))
    out["IE"] = ("professional guideline", letter_badge("IE", "url(#green)"))
    out["P"] = ("professional protocol", letter_badge("P", "url(#blue)"))
    out["finProt"] = ("financing protocol", doc16("url(#amber)"))
    out["gpUpdate16"] = ("family-doctor article", book(3, 1.5, 10, 13, "url(#blue)"))
    out["labor16"] = ("laboratory test", tube(8, 8.5, 0.36))
    out["book16"] = ("patient-information chapter", open_book(8, 8, 0.36))
    return out


def main():
    names = []
    for name, (what, body) in tiles().items():
        for state, passive in (("active", False), ("passive", True)):
            file = f"{state}_{name}.svg"
            (ART / file).write_text(tile(name, what, body, passive), encoding="utf-8")
            names.append(file)
    for name, (what, body) in smalls().items():
        file = f"{name}.svg"
        (ART / file).write_text(small(name, what, body), encoding="utf-8")
        names.append(file)
    print(" ".join(names))


if __name__ == "__main__":
    main()
