// Linked into every executable of a sanitizer build (TESSAPLUME_SANITIZE). The leak check passes
// over what the shared libraries' constructors allocate while the process starts, before any code
// of ours runs: GLib's first table of quarks, which GLib drops without freeing once the table
// grows. Those libraries keep no frame pointers, so the stack of such a block names no function
// a suppression could match.

#include <sanitizer/lsan_interface.h>

namespace {

void pauseLeakTracking()
{
    __lsan_disable();
}

// After the sanitizers' own start (linked before this), before any shared library's constructor.
__attribute__((section(".preinit_array"), used)) void (*const pauseAtStart)() = &pauseLeakTracking;

// The executable's first constructor, after every library's.
__attribute__((constructor(101))) void resumeLeakTracking()
{
    __lsan_enable();
}

} // namespace
