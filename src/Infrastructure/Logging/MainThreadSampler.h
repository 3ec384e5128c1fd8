#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <variant>
#include <vector>

// Captures the main thread's call stack from another thread: the sampler signals the main thread
// with a dedicated real-time signal, whose handler records the interrupted instruction and the
// return addresses with async-signal-safe calls into a fixed buffer; symbols are looked up only
// after the main thread runs again, since the lookup may take locks it holds.
class MainThreadSampler {
public:
    static constexpr int maxFrames = 48;

    enum class Failure {
        noMainThread, // `recordMainThread` has not run on the main thread
        signalFailed, // the main thread could not be signalled
        noAnswer,     // the handler did not record the frames in time
    };
    using Result = std::variant<std::vector<std::uintptr_t>, Failure>;

    // Remembers the calling thread as the main thread and installs the handler (once).
    static void recordMainThread();
    static bool hasMainThread();

    // The main thread's frames, interrupted instruction first, at most `maxFrames`. One sample at
    // a time; a caller waits for at most `timeout`. Never call it on the main thread.
    static Result sample(std::chrono::milliseconds timeout);

    // One line per frame: "%2d  <image>  <symbol> + <offset>" when a symbol is known, else
    // "%2d  0x<address>".
    static QString describe(const std::vector<std::uintptr_t>& frames);
};
