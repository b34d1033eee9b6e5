#!/usr/bin/python3
# A file system that answers as a network share or a USB stick that stopped answering, or that
# answers slowly. It says "mounted" on standard output once the file system answers.
#
#   hung-share.py [--directory-answers] MOUNT_POINT NAME...
#   hung-share.py --slow-writes SECONDS [--held] MOUNT_POINT
#   hung-share.py --full MOUNT_POINT
#   hung-share.py --read-only MOUNT_POINT
#
# By default its one folder holds the named files, and their reads never answer: listing the
# folder, looking at a file and opening it work, and a read waits for good (until this program
# ends). It says "read <path>" whenever a read of a file begins to wait. Each file is 64 KiB,
# or with --directory-answers a zip package as workbooks are, of about 1 MiB, whose directory at
# its end is read as usual and whose parts are never read: the reader of a workbook then waits
# inside the reading of a part.
#
# With --slow-writes, its folder starts empty and takes files and folders as a folder does
# (made, written, read, renamed, removed), kept in memory, but every write of a file takes
# SECONDS before it answers; the system hands the share 4 KiB at a time. It says "write <path>" when the first
# write through an open file begins, and "wrote <path> <bytes>" when that open file is closed,
# under the path the file has then (it may have been renamed meanwhile). With --held, writes
# first wait until a line (or the end of input) comes on its standard input, as a share that
# answers nothing for as long as the one who drives it wants; from then on each takes SECONDS.
#
# With --full, its folder starts empty and takes files and folders, but every write of a file
# answers that there is no space left on the device (ENOSPC), as a full stick or a full tmpfs
# (which makes folders and empty files without room for data) does. With --read-only, its empty
# folder is mounted read-only (a write-protected stick): making a file there answers EROFS.
#
# Where no FUSE file system can be mounted (/dev/fuse is missing, as in a container or a chroot,
# or cannot be opened), it says "unavailable <why>" instead and ends with exit code 77.
import errno
import io
import itertools
import os
import stat
import sys
import threading
import time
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


def say(*words):
    print(*words, flush=True)


class HungShare(Operations):
    def __init__(self, names, directory_answers):
        self.names = set(names)
        self.bytes = package() if directory_answers else None
        self.size = len(self.bytes) if self.bytes else 64 * 1024

    def init(self, path):
        say("mounted")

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
        say("read", path)
        threading.Event().wait()


class SlowShare(Operations):
    """A folder of files and folders kept in memory, whose writes each take `delay` seconds."""

    def __init__(self, delay, held):
        self.delay = delay
        self.released = threading.Event()
        if held:
            threading.Thread(target=self._release_on_input, daemon=True).start()
        else:
            self.released.set()
        self.files = {}
        self.modes = {}
        self.folders = {"/"}
        # The open files that were written through, by handle.
        self.written = set()
        self.handles = itertools.count(1)
        self.guard = threading.Lock()

    def init(self, path):
        say("mounted")

    def _release_on_input(self):
        sys.stdin.readline()
        self.released.set()

    def _file(self, path):
        if path not in self.files:
            raise FuseOSError(errno.ENOENT)
        return self.files[path]

    def _in_folder(self, path):
        if os.path.dirname(path) not in self.folders:
            raise FuseOSError(errno.ENOENT)

    def getattr(self, path, fh=None):
        with self.guard:
            if path in self.folders:
                return {"st_mode": stat.S_IFDIR | 0o777, "st_nlink": 2, "st_uid": os.getuid(), "st_gid": os.getgid()}
            data = self._file(path)
            return {
                "st_mode": stat.S_IFREG | self.modes[path],
                "st_nlink": 1,
                "st_size": len(data),
                "st_uid": os.getuid(),
                "st_gid": os.getgid(),
            }

    def readdir(self, path, fh):
        with self.guard:
            inside = [os.path.basename(p) for p in [*self.files, *self.folders] if p != "/" and os.path.dirname(p) == path]
            return [".", "..", *sorted(inside)]

    def mkdir(self, path, mode):
        with self.guard:
            self._in_folder(path)
            if path in self.folders or path in self.files:
                raise FuseOSError(errno.EEXIST)
            self.folders.add(path)

    def rmdir(self, path):
        with self.guard:
            if path not in self.folders:
                raise FuseOSError(errno.ENOENT)
            if any(os.path.dirname(p) == path for p in [*self.files, *self.folders] if p != "/"):
                raise FuseOSError(errno.ENOTEMPTY)
            self.folders.discard(path)

    def create(self, path, mode, fi=None):
        with self.guard:
            self._in_folder(path)
            self.files[path] = bytearray()
            self.modes[path] = mode & 0o7777
            return next(self.handles)

    def open(self, path, flags):
        with self.guard:
            self._file(path)
            return next(self.handles)

    def read(self, path, size, offset, fh):
        with self.guard:
            return bytes(self._file(path)[offset : offset + size])

    def write(self, path, data, offset, fh):
        with self.guard:
            first = fh not in self.written
            self.written.add(fh)
        if first:
            say("write", path)
        self.released.wait()
        time.sleep(self.delay)
        with self.guard:
            file = self._file(path)
            if len(file) < offset:
                file.extend(bytes(offset - len(file)))
            file[offset : offset + len(data)] = data
        return len(data)

    def truncate(self, path, length, fh=None):
        with self.guard:
            file = self._file(path)
            del file[length:]
            file.extend(bytes(length - len(file)))

    def chmod(self, path, mode):
        with self.guard:
            self._file(path)
            self.modes[path] = mode & 0o7777
        return 0

    def utimens(self, path, times=None):
        return 0

    def rename(self, old, new):
        with self.guard:
            self.files[new] = self._file(old)
            self.modes[new] = self.modes.pop(old)
            del self.files[old]

    def unlink(self, path):
        with self.guard:
            self._file(path)
            del self.files[path]
            del self.modes[path]

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0

    def release(self, path, fh):
        with self.guard:
            written = fh in self.written
            self.written.discard(fh)
            size = len(self.files.get(path, b""))
        if written:
            say("wrote", path, size)
        return 0


class FullShare(SlowShare):
    """One folder that takes files, none of whose writes find room."""

    def __init__(self):
        super().__init__(0, False)

    def write(self, path, data, offset, fh):
        raise FuseOSError(errno.ENOSPC)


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
    why = unavailable()
    if why:
        print("unavailable", why, flush=True)
        sys.exit(77)
    usage = (
        "usage: hung-share.py [--directory-answers] MOUNT_POINT NAME... | --slow-writes SECONDS [--held] MOUNT_POINT"
        " | --full MOUNT_POINT | --read-only MOUNT_POINT"
    )
    if args[:1] in (["--full"], ["--read-only"]):
        if len(args) != 2:
            sys.exit(usage)
        if args[0] == "--full":
            FUSE(FullShare(), args[1], foreground=True)
        else:
            FUSE(SlowShare(0, False), args[1], foreground=True, ro=True)
        sys.exit(0)
    if args[:1] == ["--slow-writes"]:
        held = args[2:3] == ["--held"]
        if len(args) != (4 if held else 3):
            sys.exit(usage)
        FUSE(SlowShare(float(args[1]), held), args[-1], foreground=True)
        sys.exit(0)
    directory_answers = args[:1] == ["--directory-answers"]
    if directory_answers:
        args = args[1:]
    if len(args) < 2:
        sys.exit(usage)
    FUSE(HungShare(args[1:], directory_answers), args[0], foreground=True)
