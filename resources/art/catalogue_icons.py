#!/usr/bin/env python3
"""Writes the SVG sources of the product catalogue's pictures, in the drawing
style of grid_icons.py: the grid's effect tick (imgPipa) and composition
sheet (imgOT), the type-ahead kind of a supplement (imgETK), the tile
(active_/passive_vitamin, 48 x 48), the page title's vitamin (32 x 32) and
the 16 x 16 list marks of the supplement pages (molecule16, pipa,
indication, warning). Then run ./render.py on the written names. The pages
name the list marks with ".bmp"; make those from the PNGs on white:
  for n in molecule16 pipa indication warning; do
    convert ../res/$n.png -background white -flatten BMP3:../res/$n.bmp; done

Usage: resources/art/catalogue_icons.py   (writes the *.svg beside itself and
prints their names)
"""
import pathlib

from grid_icons import INK, HILITE, svg

ART = pathlib.Path(__file__).resolve().parent


def capsule(size, grad_a, grad_b, stroke=1.0):
    """A two-coloured capsule lying across the square."""
    s = size / 16.0
    return (f'<g transform="rotate(-35 {8*s} {8*s})">'
            f'<path d="M{4.5*s} {4.5*s} h{3.5*s} v{7*s} h-{3.5*s} a{3.5*s} {3.5*s} 0 0 1 0 -{7*s} z" '
            f'fill="url(#{grad_a})" stroke="{INK}" stroke-width="{stroke}"/>'
            f'<path d="M{8*s} {4.5*s} h{3.5*s} a{3.5*s} {3.5*s} 0 0 1 0 {7*s} h-{3.5*s} z" '
            f'fill="url(#{grad_b})" stroke="{INK}" stroke-width="{stroke}"/></g>')


def tick(grad, size=16):
    s = size / 16.0
    return (f'<path d="M{2*s} {8.5*s} L{6*s} {12.5*s} L{14*s} {3.5*s}" fill="none" stroke="{INK}" '
            f'stroke-width="{4*s}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M{2*s} {8.5*s} L{6*s} {12.5*s} L{14*s} {3.5*s}" fill="none" stroke="url(#{grad})" '
            f'stroke-width="{2.4*s}" stroke-linecap="round" stroke-linejoin="round"/>')


def sheet():
    """A sheet with a list of components: the composition column."""
    lines = "".join(f'<rect x="5.5" y="{y}" width="6" height="1.2" fill="{INK}"/>' for y in (5, 8, 11))
    dots = "".join(f'<circle cx="4" cy="{y + 0.6}" r="0.9" fill="#2a6ebb"/>' for y in (5, 8, 11))
    return svg(16, f'<rect x="2" y="1.5" width="12" height="13" rx="1.5" fill="url(#paper)" stroke="{INK}" '
                   f'stroke-width="1"/>' + lines + dots, ["paper"])


def warning():
    return svg(16, f'<path d="M8 1.5 L15 14.5 H1 Z" fill="url(#amber)" stroke="{INK}" stroke-width="1" '
                   f'stroke-linejoin="round"/><rect x="7.3" y="5.5" width="1.4" height="5" fill="{INK}"/>'
                   f'<circle cx="8" cy="12.4" r="0.9" fill="{INK}"/>', ["amber"])


def indication():
    """A small arrow head: the mark of an indication group."""
    return svg(16, f'<path d="M4 3 L12 8 L4 13 Z" fill="url(#teal)" stroke="{INK}" stroke-width="1" '
                   f'stroke-linejoin="round"/>', ["teal"])


def molecule16():
    return (ART / "imgMolecule.svg").read_text()


def tile(active):
    a, b = ("orange", "amber") if active else ("grey", "paper")
    body = (capsule(48, a, b, 2.0)
            + f'<circle cx="36" cy="36" r="9" fill="url(#{"green" if active else "grey"})" stroke="{INK}" '
              f'stroke-width="2"/><text x="36" y="40.5" font-family="DejaVu Sans" font-size="12" '
              f'font-weight="bold" text-anchor="middle" fill="{HILITE if active else "#eef0f2"}">C</text>')
    return svg(48, body, [a, b, "green", "grey"])


def pictures():
    out = {
        "imgPipa": svg(16, tick("green"), ["green"]),
        "imgOT": sheet(),
        "imgETK": svg(16, capsule(16, "orange", "amber"), ["orange", "amber"]),
        "vitamin": svg(32, capsule(32, "orange", "amber", 1.5), ["orange", "amber"]),
        "pipa": svg(16, tick("green"), ["green"]),
        "warning": warning(),
        "indication": indication(),
        "molecule16": molecule16(),
        "active_vitamin": tile(True),
        "passive_vitamin": tile(False),
    }
    return out


def main():
    names = []
    for name, text in pictures().items():
        (ART / f"{name}.svg").write_text(text)
        names.append(f"{name}.svg")
    print(" ".join(names))


if __name__ == "__main__":
    main()
