#!/usr/bin/env bash
# Removes the test-server folders ("/tmp/tessaplume-server-<pid>-XXXXXX", made by the tests'
# makeTestServerFolder()) whose test process has ended without removing its own: a test that CTest
# stopped at its time limit, or one that crashed. Folders of running processes stay, so runs of
# other builds on the same machine keep theirs. CTest runs this after the server suites.
set -euo pipefail
shopt -s nullglob
for folder in /tmp/tessaplume-server-*-??????; do
    # Only real folders of our own account; a link or someone else's folder is left alone.
    [ -d "$folder" ] && [ ! -L "$folder" ] && [ -O "$folder" ] || continue
    pid=${folder#/tmp/tessaplume-server-}
    pid=${pid%-*}
    [[ $pid =~ ^[0-9]+$ ]] || continue
    [ -d "/proc/$pid" ] || rm -rf -- "$folder"
done
