/*
 * Interrupts the recorded main thread with a signal and lets its handler fill a shared buffer
 * while the sampling thread waits on a semaphore. The atomic flag sampleWanted settles whether the
 * handler or the timeout owns a sample, and the semaphore post hands the finished frames over.
 * After that, framesFromRaw trims the handler's part of the stack and describe turns addresses
 * into text. recordMainThread has to run before sample can succeed.
 */
#include "Infrastructure/Logging/MainThreadSampler.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <ucontext.h>

namespace {

// The extra slots hold the handler's own frames, so dropping them does not cut into the 48 wanted
// ones.
constexpr int rawCapacity = MainThreadSampler::maxFrames + 8;

// A function rather than a constant, because SIGRTMIN is not a compile-time constant in glibc.
int samplingSignal()
{
    return SIGRTMIN + 2;
}

std::atomic<bool> mainThreadKnown{false};
pthread_t mainThread;
std::mutex sampleMutex;
sem_t answered;

// Filled by the handler while the sampler waits; read after `answered` is posted.
std::array<void*, rawCapacity> rawFrames;
std::atomic<int> rawCount{0};
std::atomic<std::uintptr_t> interruptedAt{0};
std::atomic<bool> sampleWanted{false};

std::uintptr_t programCounter(void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__) && defined(__linux__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    // Zero means the address is unknown; framesFromRaw then adds no frame for it.
    return 0;
#endif
}

void onSampleSignal(int, siginfo_t*, void* context)
{
    // A late signal from a sample that already timed out records nothing.
    if (!sampleWanted.exchange(false))
        return;
    // Both values are stored before the post, which is the sampler's cue to read them.
    interruptedAt.store(programCounter(context));
    rawCount.store(::backtrace(rawFrames.data(), rawCapacity));
    ::sem_post(&answered);
}

// Drops the handler's own frames: the walk starts at the interrupted instruction when the
// unwinder reports it, else right after the signal trampoline.
std::vector<std::uintptr_t> framesFromRaw()
{
    // If the raw frames are handler, trampoline, pc, caller, the match at index 2 makes the result
    // pc, caller. If pc is not among the first four, it is put in front by hand and the walk
    // continues from index 2.
    const int count = rawCount.load();
    const std::uintptr_t pc = interruptedAt.load();
    int first = -1;
    for (int i = 0; i < count && i < 4; ++i) {
        if (reinterpret_cast<std::uintptr_t>(rawFrames[i]) == pc)
            first = i;
    }
    std::vector<std::uintptr_t> frames;
    if (first < 0) {
        if (pc != 0)
            frames.push_back(pc);
        first = 2;
    }
    for (int i = first; i < count && frames.size() < MainThreadSampler::maxFrames; ++i)
        frames.push_back(reinterpret_cast<std::uintptr_t>(rawFrames[i]));
    return frames;
}

} // namespace

void MainThreadSampler::recordMainThread()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        ::sem_init(&answered, 0, 0);
        // The first backtrace call may load a library and allocate, which must not happen inside
        // the signal handler.
        void* warmUp[1];
        ::backtrace(warmUp, 1);
        struct sigaction action {};
        action.sa_sigaction = &onSampleSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets restartable system calls on the main thread resume after a sample
        // instead of failing with EINTR.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigaction(samplingSignal(), &action, nullptr);
    });
    mainThread = ::pthread_self();
    // Set after the thread id is stored, as sample reads that id once it sees the flag.
    mainThreadKnown.store(true);
}

bool MainThreadSampler::hasMainThread()
{
    return mainThreadKnown.load();
}

MainThreadSampler::Result MainThreadSampler::sample(std::chrono::milliseconds timeout)
{
    if (!mainThreadKnown.load())
        return Failure::noMainThread;
    std::lock_guard lock(sampleMutex);
    // Uses up any leftover post, so an old answer cannot end this sample's wait.
    while (::sem_trywait(&answered) == 0) {
    }
    // Must be set before the signal is sent, or the handler would ignore it.
    sampleWanted.store(true);
    if (::pthread_kill(mainThread, samplingSignal()) != 0) {
        sampleWanted.store(false);
        return Failure::signalFailed;
    }
    // sem_timedwait expects an absolute CLOCK_REALTIME time, not a duration.
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    deadline.tv_sec += static_cast<time_t>(nanos / 1'000'000'000);
    deadline.tv_nsec += static_cast<long>(nanos % 1'000'000'000);
    // The nanoseconds must stay below one second: 10 s 700 ms plus 500 ms gives 1,200,000,000 ns,
    // which is carried to 11 s 200,000,000 ns.
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000;
    }
    while (::sem_timedwait(&answered, &deadline) != 0) {
        // An interrupted wait goes round again with the same absolute deadline, so interruptions
        // do not lengthen it.
        if (errno != EINTR) {
            // Whoever wins this exchange decides: the handler records, or nobody does.
            if (sampleWanted.exchange(false))
                return Failure::noAnswer;
            ::sem_wait(&answered);
            // The handler had claimed the sample before the timeout could; its post has now
            // arrived, so the frames are complete.
            break;
        }
    }
    return framesFromRaw();
}

QString MainThreadSampler::describe(const std::vector<std::uintptr_t>& frames)
{
    QStringList lines;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::uintptr_t address = frames[i];
        const QString number = QStringLiteral("%1").arg(i, 2);
        Dl_info info{};
        // The lookup can succeed by finding the image but no symbol, hence the extra name test;
        // such frames fall back to the bare address.
        if (::dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_sname) {
            QString image = QStringLiteral("?");
            if (info.dli_fname && *info.dli_fname)
                image = QString::fromUtf8(info.dli_fname).split(u'/').last();
            // The distance in bytes from the symbol's start, printed in decimal: 0x1234 in a
            // symbol at 0x1200 gives 52.
            const auto offset = static_cast<unsigned long long>(
                address - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
            lines.append(number + QStringLiteral("  ") + image + QStringLiteral("  ")
                         + QString::fromUtf8(info.dli_sname) + QStringLiteral(" + ")
                         + QString::number(offset));
        } else {
            lines.append(number + QStringLiteral("  0x")
                         + QString::number(static_cast<unsigned long long>(address), 16));
        }
    }
    return lines.join(u'\n');
}
