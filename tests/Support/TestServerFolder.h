#pragma once

#include <QTemporaryDir>

#include <memory>

// A new empty folder for a test server's files (its served tree, configuration, logs), removed
// with the object; check isValid(). The servers drop to test accounts that cannot pass through a
// private folder such as a home folder holding the clone, so it lies straight under /tmp whatever
// folder holds the build: root-owned, mode 0711, named after this process
// ("tessaplume-server-<pid>-XXXXXX") so that scripts/test-servers/sweep-folders.sh can remove
// what a killed test left behind.
std::unique_ptr<QTemporaryDir> makeTestServerFolder();

// A new private (0700) folder under /tmp for the sockets a test's server makes, named as above so
// that the sweep removes it too: a socket address holds about a hundred bytes, less than the
// build folder that holds the tests' homes may take.
std::unique_ptr<QTemporaryDir> makeTestSocketFolder();
