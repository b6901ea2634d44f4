#!/usr/bin/python3
"""A small FUSE file system that stands for a dead network share.

    hangfs.py MOUNTPOINT CONTROLDIR [LIMIT]

Mounts in the foreground (until unmounted or killed):
    /a.txt           b"hello from hangfs\\n"
    /big.bin         BIG_SIZE bytes, byte i is i % 251
    /sub/            a folder
    /sub/inner.txt   b"inner\\n"

While a file named after an operation exists in CONTROLDIR, that operation blocks until it
is removed: "statfs", "readdir", "read", and "getattr", which blocks only for the paths it
lists (one a line, e.g. "/sub"). The first time an operation blocks, "<op>.blocked" is
made in CONTROLDIR, so that a test knows the hang has been reached. No hang lasts longer
than LIMIT seconds (default 30), so that a test that fails never hangs for good: the
operation then answers as if released. Attributes and entries
are not cached by the kernel (timeouts 0), so each switch takes effect at once.
"""

import errno
import os
import stat
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)

BIG_SIZE = 4 * 1024 * 1024
FILES = {
    "/a.txt": b"hello from hangfs\n",
    "/sub/inner.txt": b"inner\n",
}
DIRS = {"/": ["a.txt", "big.bin", "sub"], "/sub": ["inner.txt"]}


def big_bytes(offset, size):
    size = max(0, min(size, BIG_SIZE - offset))
    pattern = bytes(range(251))
    start = offset % 251
    repeated = pattern * ((start + size) // 251 + 1)
    return repeated[start : start + size]


class HangFs(fuse.Fuse):
    control = ""
    limit = 30.0

    def _wait(self, op, path=None):
        switch = os.path.join(self.control, op)
        give_up = time.monotonic() + self.limit
        while time.monotonic() < give_up:
            try:
                with open(switch, encoding="utf-8") as f:
                    listed = f.read().split()
            except FileNotFoundError:
                return
            if path is not None and path not in listed:
                return
            marker = switch + ".blocked"
            if not os.path.exists(marker):
                open(marker, "w", encoding="utf-8").close()
            time.sleep(0.02)

    def getattr(self, path):
        self._wait("getattr", path)
        st = fuse.Stat()
        st.st_uid = os.getuid()
        st.st_gid = os.getgid()
        now = int(time.time())
        st.st_atime = st.st_mtime = st.st_ctime = now
        if path in DIRS:
            st.st_mode = stat.S_IFDIR | 0o755
            st.st_nlink = 2
        elif path in FILES:
            st.st_mode = stat.S_IFREG | 0o644
            st.st_nlink = 1
            st.st_size = len(FILES[path])
        elif path == "/big.bin":
            st.st_mode = stat.S_IFREG | 0o644
            st.st_nlink = 1
            st.st_size = BIG_SIZE
        else:
            return -errno.ENOENT
        return st

    def readdir(self, path, offset):
        self._wait("readdir")
        for name in [".", ".."] + DIRS.get(path, []):
            yield fuse.Direntry(name)

    def open(self, path, flags):
        if path not in FILES and path != "/big.bin":
            return -errno.ENOENT
        if flags & (os.O_WRONLY | os.O_RDWR):
            return -errno.EROFS
        return 0

    def read(self, path, size, offset):
        self._wait("read")
        if path == "/big.bin":
            return big_bytes(offset, size)
        data = FILES.get(path)
        if data is None:
            return -errno.ENOENT
        return data[offset : offset + size]

    def statfs(self):
        self._wait("statfs")
        return fuse.StatVfs(
            f_bsize=4096,
            f_frsize=4096,
            f_blocks=4096,
            f_bfree=1024,
            f_bavail=1024,
            f_files=16,
            f_ffree=8,
            f_favail=8,
            f_namemax=255,
        )


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: hangfs.py MOUNTPOINT CONTROLDIR [LIMIT]")
    mountpoint, control = sys.argv[1], os.path.abspath(sys.argv[2])
    server = HangFs(dash_s_do="setsingle")
    server.control = control
    if len(sys.argv) == 4:
        server.limit = float(sys.argv[3])
    server.parse(
        args=[
            mountpoint,
            "-f",
            "-o",
            "fsname=hangfs,subtype=hangfs,attr_timeout=0,entry_timeout=0,"
            "negative_timeout=0,direct_io",
        ],
        errex=1,
    )
    server.multithreaded = True
    server.main()


if __name__ == "__main__":
    main()
