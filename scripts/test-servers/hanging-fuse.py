#!/usr/bin/python3
# A FUSE file system that stops answering, for the tests and the benchmark that check the app
# stays responsive beside a hung mount (a dead NFS or sshfs server). It holds one folder, "sub";
# once "/stop" is looked up, every later request waits for ever. End it with SIGKILL, then
# `fusermount3 -u -z MOUNTPOINT`.
#
# Usage: hanging-fuse.py MOUNTPOINT   (Debian: fuse3 and python3-fusepy; run by /usr/bin/python3)
import ctypes
import errno
import stat
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations


class Hanging(Operations):
    answering = True

    def wait(self):
        if not self.answering:
            threading.Event().wait()

    def getattr(self, path, fh=None):
        if path == '/stop':
            self.answering = False
            raise FuseOSError(errno.ENOENT)
        self.wait()
        if path in ('/', '/sub'):
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self.wait()
        return ['.', '..'] + (['sub'] if path == '/' else [])


if __name__ == '__main__':
    # Dies with the process that started it, so a killed test leaves a dead mount (which fails
    # fast) rather than one that hangs.
    ctypes.CDLL('libc.so.6').prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL
    # No kernel caching: the silence shows at the first request after "/stop".
    FUSE(Hanging(), sys.argv[1], foreground=True, nothreads=False, attr_timeout=0,
         entry_timeout=0, negative_timeout=0)
