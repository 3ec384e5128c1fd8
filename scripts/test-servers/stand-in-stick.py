#!/usr/bin/python3
# A removable stick for the tests: a FUSE file system held in memory whose mount names a device
# ("/dev/..."), as a USB stick's does, so that the app takes it for a disk the desktop's disk
# service manages (the test stands in for that service). It holds 64 MiB; what its files hold is
# used, the rest is free, so a delete shows in its free space. Prints "mounted" once it answers.
# Unmount it with `fusermount3 -u MOUNTPOINT`, which ends it.
#
# Usage: stand-in-stick.py MOUNTPOINT_HEX DEVICE
#        (the mount point's bytes in hex, so that a name that is not UTF-8 arrives unchanged)
#        (Debian: fuse3 and python3-fusepy; run by /usr/bin/python3)
import ctypes
import errno
import os
import stat
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

BLOCK = 4096
CAPACITY = 64 * 1024 * 1024


class Stick(Operations):
    def __init__(self):
        now = time.time()
        self.guard = threading.Lock()
        self.nodes = {'/': dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_size=0,
                                st_ctime=now, st_mtime=now, st_atime=now)}
        self.data = {}

    def node(self, path):
        if path not in self.nodes:
            raise FuseOSError(errno.ENOENT)
        return self.nodes[path]

    def init(self, path):
        print('mounted', flush=True)

    def getattr(self, path, fh=None):
        with self.guard:
            attributes = dict(self.node(path))
            attributes['st_uid'] = os.getuid()
            attributes['st_gid'] = os.getgid()
            return attributes

    def readdir(self, path, fh):
        with self.guard:
            self.node(path)
            prefix = path.rstrip('/') + '/'
            names = [p[len(prefix):] for p in self.nodes
                     if p != '/' and p.startswith(prefix) and '/' not in p[len(prefix):]]
            return ['.', '..'] + names

    def statfs(self, path):
        with self.guard:
            used = sum((len(d) + BLOCK - 1) // BLOCK for d in self.data.values())
            blocks = CAPACITY // BLOCK
            return dict(f_bsize=BLOCK, f_frsize=BLOCK, f_blocks=blocks, f_bfree=blocks - used,
                        f_bavail=blocks - used, f_files=1000, f_ffree=1000 - len(self.nodes),
                        f_namemax=255)

    def create(self, path, mode, fi=None):
        now = time.time()
        with self.guard:
            self.nodes[path] = dict(st_mode=stat.S_IFREG | (mode & 0o7777), st_nlink=1, st_size=0,
                                    st_ctime=now, st_mtime=now, st_atime=now)
            self.data[path] = bytearray()
        return 0

    def mkdir(self, path, mode):
        now = time.time()
        with self.guard:
            self.nodes[path] = dict(st_mode=stat.S_IFDIR | (mode & 0o7777), st_nlink=2,
                                    st_size=0, st_ctime=now, st_mtime=now, st_atime=now)

    def open(self, path, flags):
        with self.guard:
            self.node(path)
        return 0

    def read(self, path, size, offset, fh):
        with self.guard:
            return bytes(self.data.get(path, b'')[offset:offset + size])

    def write(self, path, data, offset, fh):
        with self.guard:
            content = self.data[path]
            if len(content) < offset:
                content.extend(b'\0' * (offset - len(content)))
            content[offset:offset + len(data)] = data
            self.nodes[path]['st_size'] = len(content)
            self.nodes[path]['st_mtime'] = time.time()
            return len(data)

    def truncate(self, path, length, fh=None):
        with self.guard:
            content = self.data[path]
            del content[length:]
            content.extend(b'\0' * (length - len(content)))
            self.nodes[path]['st_size'] = length

    def unlink(self, path):
        with self.guard:
            self.node(path)
            del self.nodes[path]
            self.data.pop(path, None)

    def rmdir(self, path):
        with self.guard:
            self.node(path)
            prefix = path + '/'
            if any(p.startswith(prefix) for p in self.nodes):
                raise FuseOSError(errno.ENOTEMPTY)
            del self.nodes[path]

    def rename(self, old, new):
        with self.guard:
            self.node(old)
            for p in sorted(self.nodes):
                if p == old or p.startswith(old + '/'):
                    moved = new + p[len(old):]
                    self.nodes[moved] = self.nodes.pop(p)
                    if p in self.data:
                        self.data[moved] = self.data.pop(p)

    def chmod(self, path, mode):
        with self.guard:
            node = self.node(path)
            node['st_mode'] = (node['st_mode'] & ~0o7777) | (mode & 0o7777)

    def chown(self, path, uid, gid):
        pass

    def utimens(self, path, times=None):
        now = time.time()
        atime, mtime = times if times else (now, now)
        with self.guard:
            node = self.node(path)
            node['st_atime'] = atime
            node['st_mtime'] = mtime


if __name__ == '__main__':
    # Dies with the process that started it, so a killed test leaves no server behind.
    ctypes.CDLL('libc.so.6').prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL
    # ISO Latin-1 maps each byte to one character and back: the kernel gets the mount point's
    # bytes and the stick's names as they are.
    mountpoint = bytes.fromhex(sys.argv[1]).decode('latin-1')
    FUSE(Stick(), mountpoint, foreground=True, nothreads=False, attr_timeout=0,
         entry_timeout=0, negative_timeout=0, fsname=sys.argv[2], encoding='latin-1')
