#!/usr/bin/env python3
"""Renders every resources/art/*.svg to resources/res/<name>.png through
librsvg and cairo (the libraries behind rsvg-convert), at the SVG's own size.

Usage: resources/art/render.py [name.svg ...]
"""
import ctypes
import pathlib
import sys

ART = pathlib.Path(__file__).resolve().parent
RES = ART.parent / "res"

rsvg = ctypes.CDLL("librsvg-2.so.2")
cairo = ctypes.CDLL("libcairo.so.2")
glib = ctypes.CDLL("libglib-2.0.so.0")


class Dimensions(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("em", ctypes.c_double), ("ex", ctypes.c_double)]


rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
rsvg.rsvg_handle_get_dimensions.argtypes = [ctypes.c_void_p, ctypes.POINTER(Dimensions)]
rsvg.rsvg_handle_render_cairo.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
cairo.cairo_image_surface_create.restype = ctypes.c_void_p
cairo.cairo_image_surface_create.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
cairo.cairo_create.restype = ctypes.c_void_p
cairo.cairo_create.argtypes = [ctypes.c_void_p]
cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
glib.g_object_unref = ctypes.CDLL("libgobject-2.0.so.0").g_object_unref
glib.g_object_unref.argtypes = [ctypes.c_void_p]

CAIRO_FORMAT_ARGB32 = 0


def render(svg: pathlib.Path, png: pathlib.Path) -> None:
    err = ctypes.c_void_p()
    handle = rsvg.rsvg_handle_new_from_file(str(svg).encode(), ctypes.byref(err))
    if not handle:
        raise SystemExit(f"cannot read {svg}")
    dim = Dimensions()
    rsvg.rsvg_handle_get_dimensions(handle, ctypes.byref(dim))
    surface = cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dim.width, dim.height)
    cr = cairo.cairo_create(surface)
    if not rsvg.rsvg_handle_render_cairo(handle, cr):
        raise SystemExit(f"cannot render {svg}")
    if cairo.cairo_surface_write_to_png(surface, str(png).encode()) != 0:
        raise SystemExit(f"cannot write {png}")
    cairo.cairo_destroy(cr)
    cairo.cairo_surface_destroy(surface)
    glib.g_object_unref(handle)
    print(f"{png.relative_to(ART.parent)}  {dim.width}x{dim.height}")


def main() -> None:
    names = sys.argv[1:] or sorted(p.name for p in ART.glob("*.svg"))
    RES.mkdir(exist_ok=True)
    for name in names:
        svg = ART / name
        render(svg, RES / (svg.stem + ".png"))


if __name__ == "__main__":
    main()
