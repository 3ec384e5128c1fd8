#pragma once

#include <sys/resource.h>

namespace TestSupport {

// Runs the current test once more in a child process of this executable whose soft limit of open
// files is `limit`, as a desktop session's own limit would be: the lowered limit then reaches no
// other test of this process. Returns true in the child, where the limit is lowered already and
// the test goes on; false in the calling process once the child has ended, its failures
// reported as this test's.
bool continueUnderOpenFileLimit(rlim_t limit);

} // namespace TestSupport
