# SPDX-License-Identifier: MIT
"""The module's own mapping of the block, under the arrays it hands out.

fb_close unmaps the library's mapping, so an array over it would crash the
interpreter once the picture is closed. The module maps the same shared
pages a second time (mremap with an old size of 0), and at close turns its
mapping into private memory holding the last picture before the library lets
go: an array kept past close still reads that picture and never faults, and
the segment is held by no one once the library has detached."""
import ctypes
import mmap
import os

from ._constants import BLOCK_SIZE

_libc = ctypes.CDLL(None, use_errno=True)
_libc.mremap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_int]
_libc.mremap.restype = ctypes.c_void_p
_libc.mmap.argtypes = [
    ctypes.c_void_p,
    ctypes.c_size_t,
    ctypes.c_int,
    ctypes.c_int,
    ctypes.c_int,
    ctypes.c_long,
]
_libc.mmap.restype = ctypes.c_void_p
_libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]

_MREMAP_MAYMOVE = 1
_MAP_FAILED = ctypes.c_void_p(-1).value


def _whole_pages(size):
    return (size + mmap.PAGESIZE - 1) // mmap.PAGESIZE * mmap.PAGESIZE


class Mapping:
    """A second mapping of size shared bytes at shared_address; unmapped when
    the last buffer over it (view()) is gone."""

    def __init__(self, shared_address, size):
        self.size = size
        self.length = _whole_pages(size)
        address = _libc.mremap(shared_address, 0, self.length, _MREMAP_MAYMOVE)
        if address in (None, _MAP_FAILED):
            err = ctypes.get_errno()
            raise OSError(err, "cannot map the picture's block: " + os.strerror(err))
        self.address = address
        self.shared = True

    def make_private(self):
        """The shared pages replaced by private ones with the same bytes, in
        place: whoever reads or writes here afterwards touches only those."""
        if not self.shared:
            return
        kept = ctypes.string_at(self.address, self.size)
        flags = mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | 0x10  # MAP_FIXED
        got = _libc.mmap(self.address, self.length, mmap.PROT_READ | mmap.PROT_WRITE, flags, -1, 0)
        if got != self.address:
            # Left shared: the memory stays valid while this maps it, which
            # only holds the segment a little longer.
            return
        ctypes.memmove(self.address, kept, self.size)
        self.shared = False

    def release(self):
        """Unmaps; only when nothing can read the memory any more."""
        if self.address:
            _libc.munmap(self.address, self.length)
            self.address = 0


def view(mapping):
    """The mapping's bytes, as a buffer that NumPy and memoryview take."""
    b = _Bytes.from_address(mapping.address)
    b.mapping = mapping
    return b


class _Bytes(ctypes.c_uint8 * BLOCK_SIZE):
    """The block's bytes; its last reference gone, the mapping goes too."""

    def __del__(self):
        mapping = self.__dict__.pop("mapping", None)
        if mapping is not None:
            mapping.release()
