"""When a part of the screen took its final look: a watcher that reads a rectangle of
the X screen as fast as the server answers (a few milliseconds a read) from a thread of
its own, and keeps a digest and the time of each read. Once the screen has settled, the
first read that matches the settled picture is when it was first shown; beside it, the
CPU the program's main thread had spent by then (/proc/<pid>/task/<pid>/stat), which a
loaded machine disturbs far less than the wall time."""

import ctypes
import ctypes.util
import hashlib
import os
import threading
import time

_ZPIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class _XImage(ctypes.Structure):
    pass


class _XImageFuncs(ctypes.Structure):
    _fields_ = [
        ("create_image", ctypes.c_void_p),
        ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))),
        ("get_pixel", ctypes.c_void_p),
        ("put_pixel", ctypes.c_void_p),
        ("sub_image", ctypes.c_void_p),
        ("add_pixel", ctypes.c_void_p),
    ]


_XImage._fields_ = [
    ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
    ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
    ("f", _XImageFuncs),
]

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.POINTER(_XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]


def main_thread_cpu(pid):
    """Seconds of CPU (user and system) the process's main thread has used."""
    with open(f"/proc/{pid}/task/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class ScreenWatch:
    """Reads the rectangle (x, y, width, height, in screen pixels) until stopped."""

    def __init__(self, rectangle, pid):
        self.pid = pid
        self.reads = []  # (monotonic time, main thread CPU, digest)
        self._display = _x11.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("the X server did not answer")
        # Only what lies on the screen can be read (Xlib ends the process on a read
        # outside it).
        x, y, width, height = (int(v) for v in rectangle)
        left, top = max(0, x), max(0, y)
        right = min(x + width, _x11.XDisplayWidth(self._display, 0))
        bottom = min(y + height, _x11.XDisplayHeight(self._display, 0))
        if right <= left or bottom <= top:
            _x11.XCloseDisplay(self._display)
            raise RuntimeError(f"the rectangle {rectangle} is off the screen")
        self.rectangle = [left, top, right - left, bottom - top]
        self._root = _x11.XDefaultRootWindow(self._display)
        self._running = False
        self._thread = None

    def digest(self):
        x, y, width, height = self.rectangle
        image = _x11.XGetImage(self._display, self._root, x, y, width, height, _ALL_PLANES, _ZPIXMAP)
        if not image:
            raise RuntimeError(f"the screen's rectangle {self.rectangle} could not be read")
        try:
            size = image.contents.bytes_per_line * image.contents.height
            return hashlib.blake2b(ctypes.string_at(image.contents.data, size), digest_size=16).digest()
        finally:
            image.contents.f.destroy_image(image)

    def _watch(self):
        while self._running:
            digest = self.digest()
            self.reads.append((time.monotonic(), main_thread_cpu(self.pid), digest))

    def start(self):
        self._running = True
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def settled(self, reads=5, interval=0.05, seconds=10):
        """Stops the watch once the rectangle changed from its first look and then looked
        the same for `reads` reads in a row; returns the first time and main-thread CPU
        at which it looked that way, or None when it did not change or never settled."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not (self.reads and self.reads[-1][2] != self.reads[0][2]):
            time.sleep(0.005)
        last, same = None, 0
        while time.monotonic() < deadline and same < reads:
            time.sleep(interval)
            current = self.reads[-1][2] if self.reads else None
            same = same + 1 if current == last else 0
            last = current
        self._running = False
        self._thread.join()
        _x11.XCloseDisplay(self._display)
        if same < reads:
            return None
        # The first read of an unbroken run of the settled picture up to the end.
        first = len(self.reads) - 1
        while first > 0 and self.reads[first - 1][2] == last:
            first -= 1
        return self.reads[first][0], self.reads[first][1]
