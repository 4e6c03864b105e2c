#!/usr/bin/env python3
"""Writes the SVG sources of the 48 x 48 tile pictures of the drug window's
tile bar and of the page viewer's Back / Forward / Print bar, each as an
active_<name>.svg and a passive_<name>.svg (the same drawing, muted by the
"passive" filter), in the style of the main window's tiles: dark outline
#2b3e50, soft top-to-bottom gradients, no pure white inside the drawing (the
bars key white out). Then run ./render.py on the written names.

Usage: resources/art/tile_icons.py   (writes the *.svg beside itself and
prints their names)
"""
import pathlib

ART = pathlib.Path(__file__).resolve().parent
INK = "#2b3e50"
FONT = "DejaVu Sans"
PAPER = "#f6f1e4"
HILITE = "#fdfdfd"

DEFS = """  <defs>
    <linearGradient id="red" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ec6b5f"/><stop offset="1" stop-color="#c2362e"/></linearGradient>
    <linearGradient id="blue" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6aaee8"/><stop offset="1" stop-color="#2a6ebb"/></linearGradient>
    <linearGradient id="green" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6cc48a"/><stop offset="1" stop-color="#2f8a55"/></linearGradient>
    <linearGradient id="purple" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#c46fc0"/><stop offset="1" stop-color="#86398a"/></linearGradient>
    <linearGradient id="navy" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#4a6fa5"/><stop offset="1" stop-color="#233b63"/></linearGradient>
    <linearGradient id="amber" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fbd160"/><stop offset="1" stop-color="#e0a21b"/></linearGradient>
    <linearGradient id="grey" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#dfe4ea"/><stop offset="1" stop-color="#9aa6b2"/></linearGradient>
    <linearGradient id="paper" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fbfbf6"/><stop offset="1" stop-color="#e4e6e0"/></linearGradient>
    <linearGradient id="glass" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e3f1fb"/><stop offset="1" stop-color="#b9d9f0"/></linearGradient>
    <filter id="passive" color-interpolation-filters="sRGB">
      <feColorMatrix type="saturate" values="0.12"/>
      <feComponentTransfer><feFuncR type="linear" slope="0.75" intercept="0.22"/><feFuncG type="linear" slope="0.75" intercept="0.23"/><feFuncB type="linear" slope="0.75" intercept="0.27"/></feComponentTransfer>
    </filter>
  </defs>
"""


def text(x, y, s, size, fill=HILITE, weight="bold", spacing=0):
    ls = f' letter-spacing="{spacing}"' if spacing else ""
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="middle" fill="{fill}"{ls}>{s}</text>')


def tile(name, what, body, passive):
    shown = "shown on the other tabs: the same picture, muted." if passive else "shown on the active tab."
    group = '<g filter="url(#passive)">' if passive else "<g>"
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="48" '
            'height="48" viewBox="0 0 48 48">\n'
            f'  <!-- Tile picture "{name}", {shown} -->\n'
            + DEFS
            + f"  {group}\n    <!-- {what} -->\n"
            + "".join(f"    {line}\n" for line in body)
            + "  </g>\n</svg>\n")


def sheet(x, y, w, h, fold=7):
    """A sheet of paper with a folded upper right corner."""
    return [f'<path d="M{x} {y} H{x + w - fold} L{x + w} {y + fold} V{y + h} H{x} Z" fill="url(#paper)" '
            f'stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>',
            f'<path d="M{x + w - fold} {y} V{y + fold} H{x + w}" fill="#dfe2da" stroke="{INK}" stroke-width="1.2" '
            f'stroke-linejoin="round"/>']


def drawings():
    out = {}
    # morphological search: a magnifier over a tablet and a capsule
    out["advancedSearch"] = ("a magnifier over a capsule", [
        f'<circle cx="20" cy="20" r="15" fill="url(#glass)"/>',
        f'<g transform="rotate(-35 20 21)"><rect x="9.5" y="16" width="21" height="10" rx="5" fill="url(#amber)" '
        f'stroke="{INK}" stroke-width="1.3"/><path d="M20 16 H14.5 A5 5 0 0 0 14.5 26 H20 Z" fill="url(#red)" '
        f'stroke="{INK}" stroke-width="1.3"/></g>',
        f'<path d="M10 14 A11 11 0 0 1 17 8.5" fill="none" stroke="{HILITE}" stroke-width="2" '
        f'stroke-linecap="round" opacity="0.8"/>',
        f'<circle cx="20" cy="20" r="15" fill="none" stroke="url(#navy)" stroke-width="3.2"/>',
        f'<circle cx="20" cy="20" r="16.6" fill="none" stroke="{INK}" stroke-width="1"/>',
        f'<circle cx="20" cy="20" r="13.4" fill="none" stroke="{INK}" stroke-width="0.8"/>',
        f'<path d="M31.5 31.5 L43 43" stroke="{INK}" stroke-width="7.6" stroke-linecap="round"/>',
        f'<path d="M31.5 31.5 L43 43" stroke="url(#navy)" stroke-width="5" stroke-linecap="round"/>',
    ])
    # summary of product characteristics: a leaflet marked SPC
    out["SPC"] = ("a leaflet with the letters SPC on its band", sheet(9, 4, 30, 40, 8) + [
        f'<rect x="12.5" y="13" width="23" height="11" rx="2" fill="url(#blue)" stroke="{INK}" stroke-width="1.2"/>',
        text(24, 22, "SPC", 9, spacing=0.2),
        f'<path d="M14 29 H34 M14 33 H34 M14 37 H28" stroke="{INK}" stroke-width="1.4" opacity="0.7" '
        f'stroke-linecap="round"/>',
        f'<path d="M14 8.5 H26" stroke="{INK}" stroke-width="1.4" opacity="0.7" stroke-linecap="round"/>',
    ])
    # substitution: two arrows chasing each other round a circle
    arrow = ('M24 7 A17 17 0 0 1 40.6 20.5 L44.5 19.8 L38.5 29 L31.5 21.6 L35.3 21.2 '
             'A11.6 11.6 0 0 0 24 12.4 Z')
    out["circArrows"] = ("two arrows going round, one green and one blue", [
        f'<path d="{arrow}" fill="url(#green)" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>',
        f'<path d="{arrow}" fill="url(#blue)" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round" '
        f'transform="rotate(180 24 24)"/>',
        f'<circle cx="24" cy="24" r="5.5" fill="url(#amber)" stroke="{INK}" stroke-width="1.3"/>',
    ])
    # legislation: a bound statute book with a paragraph sign
    out["law"] = ("a statute book with a paragraph sign", [
        f'<path d="M10 8 Q10 4 14 4 H38 V40 H14 Q10 40 10 44 Z" fill="url(#navy)" stroke="{INK}" '
        f'stroke-width="1.6" stroke-linejoin="round"/>',
        f'<path d="M10 44 Q10 40 14 40 H38 V44 Z" fill="{PAPER}" stroke="{INK}" stroke-width="1.4" '
        f'stroke-linejoin="round"/>',
        f'<path d="M14 4 V40" stroke="{INK}" stroke-width="1" opacity="0.6"/>',
        f'<rect x="18" y="9" width="16" height="26" rx="2" fill="url(#amber)" stroke="{INK}" stroke-width="1.2"/>',
        text(26, 29.5, "§", 19, fill=INK),
    ])
    # interactions: two capsules crossing with a spark between them
    out["interaction"] = ("two capsules crossing, a spark between them", [
        f'<g transform="rotate(-35 16 26)"><rect x="3" y="19" width="27" height="14" rx="7" fill="url(#blue)" '
        f'stroke="{INK}" stroke-width="1.6"/><path d="M16.5 19 V33" stroke="{INK}" stroke-width="1.2"/></g>',
        f'<g transform="rotate(35 32 26)"><rect x="18" y="19" width="27" height="14" rx="7" fill="url(#red)" '
        f'stroke="{INK}" stroke-width="1.6"/><path d="M31.5 19 V33" stroke="{INK}" stroke-width="1.2"/></g>',
        f'<path d="M26 2 L19.5 16 H25 L21 28 L31.5 12.5 H26 L30 2 Z" fill="url(#amber)" stroke="{INK}" '
        f'stroke-width="1.4" stroke-linejoin="round"/>',
    ])
    # page viewer: back, forward, print
    def round_arrow(points):
        return [f'<circle cx="24" cy="24" r="19" fill="url(#blue)" stroke="{INK}" stroke-width="1.6"/>',
                f'<path d="M10 17 A15 15 0 0 1 38 17" fill="none" stroke="{HILITE}" stroke-width="2" '
                f'stroke-linecap="round" opacity="0.35"/>',
                f'<path d="{points}" fill="{HILITE}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>']
    out["back"] = ("a round button with an arrow to the left",
                   round_arrow("M11 24 L23 13 V19.5 H35 V28.5 H23 V35 Z"))
    out["next"] = ("a round button with an arrow to the right",
                   round_arrow("M37 24 L25 13 V19.5 H13 V28.5 H25 V35 Z"))
    out["printer"] = ("a printer with a printed sheet", [
        f'<path d="M14 4 H30 L34 8 V20 H14 Z" fill="url(#paper)" stroke="{INK}" stroke-width="1.4" '
        f'stroke-linejoin="round"/>',
        f'<path d="M17 10 H29 M17 14 H31" stroke="{INK}" stroke-width="1.3" opacity="0.6" stroke-linecap="round"/>',
        f'<rect x="4" y="18" width="40" height="18" rx="4" fill="url(#grey)" stroke="{INK}" stroke-width="1.6"/>',
        f'<rect x="10" y="30" width="28" height="4" rx="1" fill="#4b5866" stroke="{INK}" stroke-width="1"/>',
        f'<circle cx="37.5" cy="23.5" r="2" fill="url(#green)" stroke="{INK}" stroke-width="0.9"/>',
        f'<path d="M12 32 H36 V44 H12 Z" fill="url(#paper)" stroke="{INK}" stroke-width="1.4" '
        f'stroke-linejoin="round"/>',
        f'<path d="M15.5 37 H32.5 M15.5 40.5 H28" stroke="{INK}" stroke-width="1.3" opacity="0.6" '
        f'stroke-linecap="round"/>',
    ])
    out["pencil"] = ("a pencil writing on a sheet", [
        f'<path d="M8 6 H30 L36 12 V42 H8 Z" fill="url(#paper)" stroke="{INK}" stroke-width="1.4" '
        f'stroke-linejoin="round"/>',
        f'<path d="M12 14 H28 M12 19 H30 M12 24 H24" stroke="{INK}" stroke-width="1.3" opacity="0.6" '
        f'stroke-linecap="round"/>',
        f'<path d="M19 37 L21 29 L38 12 L44 18 L27 35 Z" fill="url(#amber)" stroke="{INK}" stroke-width="1.4" '
        f'stroke-linejoin="round"/>',
        f'<path d="M38 12 L41 9 L47 15 L44 18 Z" fill="url(#red)" stroke="{INK}" stroke-width="1.4" '
        f'stroke-linejoin="round"/>',
        f'<path d="M19 37 L21 29 L27 35 Z" fill="#f3d9b1" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>',
        f'<path d="M19 37 L20 33 L23 36 Z" fill="{INK}"/>',
    ])
    # interaction list: a capsule with a plus sign (add a pack)
    out["addDrugs"] = ("a capsule with a green plus sign", [
        f'<g transform="rotate(-35 20 26)"><rect x="4" y="19" width="30" height="14" rx="7" fill="url(#blue)" '
        f'stroke="{INK}" stroke-width="1.6"/><path d="M19 19 V33" stroke="{INK}" stroke-width="1.2"/>'
        f'<path d="M19 19 H11 A7 7 0 0 0 11 33 H19 Z" fill="url(#red)" stroke="{INK}" stroke-width="1.2"/></g>',
        f'<circle cx="35" cy="35" r="10" fill="url(#green)" stroke="{INK}" stroke-width="1.6"/>',
        f'<path d="M35 29.5 V40.5 M29.5 35 H40.5" stroke="{HILITE}" stroke-width="3.2" stroke-linecap="round"/>',
    ])
    # interaction check: a list of packs under a magnifier with a tick
    out["process"] = ("a list of three lines under a magnifier with a tick", sheet(5, 4, 28, 38, 7) + [
        f'<path d="M10 14 H27 M10 20 H27 M10 26 H22" stroke="{INK}" stroke-width="1.6" opacity="0.7" '
        f'stroke-linecap="round"/>',
        f'<circle cx="30" cy="30" r="9.5" fill="url(#glass)" stroke="url(#navy)" stroke-width="3"/>',
        f'<circle cx="30" cy="30" r="11" fill="none" stroke="{INK}" stroke-width="0.9"/>',
        f'<path d="M25.5 30 L29 33.5 L35 26.5" fill="none" stroke="#2f8a55" stroke-width="2.6" '
        f'stroke-linecap="round" stroke-linejoin="round"/>',
        f'<path d="M37.5 37.5 L45 45" stroke="{INK}" stroke-width="6.4" stroke-linecap="round"/>',
        f'<path d="M37.5 37.5 L45 45" stroke="url(#navy)" stroke-width="4" stroke-linecap="round"/>',
    ])
    # patient-traffic log: a log book marked B300 with rows of patients
    out["b300"] = ("a log sheet headed B300 with rows of patients", sheet(8, 4, 32, 40, 7) + [
        f'<rect x="11.5" y="9" width="21" height="10" rx="2" fill="url(#purple)" stroke="{INK}" stroke-width="1.1"/>',
        text(22, 17, "B300", 7.5, spacing=0.2),
        f'<path d="M13 25 H35 M13 30 H35 M13 35 H35 M13 40 H30" stroke="{INK}" stroke-width="1.3" opacity="0.65" '
        f'stroke-linecap="round"/>',
        f'<path d="M19 23 V42" stroke="{INK}" stroke-width="1" opacity="0.5"/>',
    ])
    return out


def main():
    for name, (what, body) in drawings().items():
        for state, passive in (("active", False), ("passive", True)):
            file = f"{state}_{name}.svg"
            (ART / file).write_text(tile(name, what, body, passive), encoding="utf-8")
            print(file)


if __name__ == "__main__":
    main()
