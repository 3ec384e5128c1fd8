#!/usr/bin/python3
# A FUSE file system that stops answering, for the tests and the benchmark that check the app
# stays responsive beside a hung mount (a dead NFS or sshfs server). It holds one folder, "sub";
# once "/stop" is looked up, every later request waits for ever. With --silent-after-listing it
# also stops once its top folder has been listed. Each request it holds is printed ("held
# getattr /sub"), so a caller can see that someone waits on it. End it with SIGKILL, then
# `fusermount3 -u -z MOUNTPOINT`.
#
# Usage: hanging-fuse.py MOUNTPOINT [--silent-after-listing]
#        (Debian: fuse3 and python3-fusepy; run by /usr/bin/python3)
import ctypes
import errno
import os
import stat
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations


class Hanging(Operations):
    def __init__(self, silent_after_listing):
        self.answering = True
        self.silent_after_listing = silent_after_listing

    def wait(self, operation, path):
        if not self.answering:
            print('held', operation, path, flush=True)
            threading.Event().wait()

    def getattr(self, path, fh=None):
        if path == '/stop':
            self.answering = False
            raise FuseOSError(errno.ENOENT)
        self.wait('getattr', path)
        if path in ('/', '/sub'):
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self.wait('readdir', path)
        if path == '/' and self.silent_after_listing:
            self.answering = False
        return ['.', '..'] + (['sub'] if path == '/' else [])


if __name__ == '__main__':
    # Dies with the process that started it, so a killed test leaves a dead mount (which fails
    # fast) rather than one that hangs.
    ctypes.CDLL('libc.so.6').prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL
    # No kernel caching: the silence shows at the first request after "/stop". The mount's source
    # names this process, so a mount whose server is gone can be told from one still in use.
    FUSE(Hanging('--silent-after-listing' in sys.argv[2:]), sys.argv[1], foreground=True,
         nothreads=False, attr_timeout=0, entry_timeout=0, negative_timeout=0,
         fsname='hanging-fuse-%d' % os.getpid())
