#!/usr/bin/python3
# A file system whose files never answer a read, as a network share that stopped answering:
# listing the folder, looking at a file and opening it work, and a read waits for good (until
# this program ends). Its one folder holds the named files. It says "mounted" on standard output
# once the file system answers, and "read <path>" whenever a read of a file begins to wait.
# Where no FUSE file system can be mounted (/dev/fuse is missing, as in a container or a chroot,
# or cannot be opened), it says "unavailable <why>" instead and ends with exit code 77.
#
#   hung-share.py [--directory-answers] MOUNT_POINT NAME...
#
# Each file is 64 KiB, or with --directory-answers a zip package as workbooks are, of about
# 1 MiB, whose directory at its end is read as usual and whose parts are never read: the reader
# of a workbook then waits inside the reading of a part.
import errno
import io
import os
import stat
import sys
import threading
import zipfile

from fusepy import FUSE, FuseOSError, Operations

# What a reader looks at first of a zip package: its end, where the directory is.
TAIL = 128 * 1024


def package():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as zip:
        for part in ("[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"):
            zip.writestr(part, "<x/>")
        # Room enough that the parts lie well before the end.
        zip.writestr("xl/media/room.bin", bytes(1024 * 1024), compress_type=zipfile.ZIP_STORED)
    return out.getvalue()


class HungShare(Operations):
    def __init__(self, names, directory_answers):
        self.names = set(names)
        self.bytes = package() if directory_answers else None
        self.size = len(self.bytes) if self.bytes else 64 * 1024

    def init(self, path):
        print("mounted", flush=True)

    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        if path[1:] in self.names:
            return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": self.size}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", *sorted(self.names)]

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        if self.bytes and offset >= self.size - TAIL:
            return self.bytes[offset : offset + size]
        print("read", path, flush=True)
        threading.Event().wait()


def unavailable():
    """Why no FUSE file system can be mounted here, or None."""
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except FileNotFoundError:
        return "/dev/fuse is missing"
    except OSError as error:
        return f"/dev/fuse cannot be opened ({error.strerror})"
    return None


if __name__ == "__main__":
    args = sys.argv[1:]
    directory_answers = args[:1] == ["--directory-answers"]
    if directory_answers:
        args = args[1:]
    if len(args) < 2:
        sys.exit("usage: hung-share.py [--directory-answers] MOUNT_POINT NAME...")
    why = unavailable()
    if why:
        print("unavailable", why, flush=True)
        sys.exit(77)
    FUSE(HungShare(args[1:], directory_answers), args[0], foreground=True)
