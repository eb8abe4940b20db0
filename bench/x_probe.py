"""Reads the X server's screen from outside the game: whether it shows anything but one flat
colour. Talks to libX11 through ctypes on one kept connection and reads a few bands of rows
across the screen (16 bands of 2 rows), so one look takes about a millisecond."""

from __future__ import annotations

import ctypes
import ctypes.util


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class ScreenProbe:
    def __init__(self, display: str, bands: int = 16, rows: int = 2):
        name = ctypes.util.find_library("X11")
        if not name:
            raise RuntimeError("libX11 not found")
        x = self._x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._dpy = x.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open X display {display}")
        self._root = x.XDefaultRootWindow(self._dpy)
        self.width, self.height = x.XDisplayWidth(self._dpy, 0), x.XDisplayHeight(self._dpy, 0)
        self._rows = rows
        self._tops = [round((k + 0.5) * self.height / bands) for k in range(bands)]

    def flat(self) -> bool:
        """True while every pixel of the bands has one colour."""
        first = None
        for top in self._tops:
            ptr = self._x.XGetImage(self._dpy, self._root, 0, top, self.width, self._rows, _ALL_PLANES, _Z_PIXMAP)
            if not ptr:
                continue
            img = _XImage.from_address(ptr)
            step = img.bits_per_pixel // 8
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            width, per_line = img.width, img.bytes_per_line
            self._x.XFree(img.data)
            self._x.XFree(ptr)
            for y in range(self._rows):
                row = data[y * per_line:y * per_line + width * step]
                # Each colour channel on its own, so a padding byte never counts.
                channels = [row[c::step] for c in range(min(step, 3))]
                if first is None:
                    first = [ch[:1] for ch in channels]
                if any(ch != f * width for ch, f in zip(channels, first)):
                    return False
        return True

    def close(self) -> None:
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None
