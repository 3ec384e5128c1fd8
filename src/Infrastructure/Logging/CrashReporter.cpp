/*
 * Records the last moments of a process along two separate paths. A fatal signal runs
 * onFatalSignal, which uses only data prepared by install and raw system calls. An uncaught
 * exception runs onTerminate, which may still allocate and use Qt, and writes a full report with
 * the call stack. Everything the signal path needs, namely the file path, a loaded unwinder and
 * the alternate stack, must be ready before installSignalHandlers runs.
 */
#include "Infrastructure/Logging/CrashReporter.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Logging/DiagnosticLog.h"
#include "Infrastructure/Logging/LogFolder.h"
#include "Infrastructure/Logging/LogLineFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Written once before the handlers exist, read without a lock afterwards; never freed.
const char* signalLogPathC = nullptr;

// The handler that set_terminate replaced; onTerminate passes control to it after its own report.
std::terminate_handler previousTerminate = nullptr;

// Loops because write may accept only part of the data: if 12 of 30 bytes go out, the next round
// sends the other 18. It stops at an error or a zero result instead of spinning.
void writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written <= 0)
            return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// The default action is restored before raising, otherwise the second delivery would enter this
// handler again. The signal is blocked while its handler runs, so the raised one takes effect when
// the handler returns.
void onFatalSignal(int signal, siginfo_t*, void*)
{
    CrashReporter::appendSignalLine(signal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void prepareSignalLog()
{
    const QString folder = LogFolder::path();
    if (folder.isEmpty())
        return;
    // The signal handler's open call can create the file but not its folder, so the folder has to
    // exist from here on.
    QDir().mkpath(folder);
    const QString path =
        folder + u'/' + DiagnosticLog::fileName(LogLineFormat::day(QDateTime::currentDateTime()));
    // The encoded path is a temporary; the copy keeps the bytes alive for the handler.
    signalLogPathC = ::strdup(QFile::encodeName(path).constData());
}

void installAlternateStack()
{
    // Big enough for the handler's few frames even when the normal stack has overflowed; for
    // the process's whole life, as only the kernel holds its address.
    alignas(16) static char handlerStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, nullptr);
}

void installSignalHandlers()
{
    for (const int signal : CrashReporter::trappedSignals) {
        struct sigaction action {};
        action.sa_sigaction = &onFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_ONSTACK selects the alternate stack; without it the handler would need room on the
        // stack that has just overflowed.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction(signal, &action, nullptr);
    }
}

QString demangled(const char* name)
{
    int status = 0;
    // With no buffer given, the result is allocated with malloc and is the caller's to free. On
    // failure the raw type name is used, and freeing null does nothing.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

QStringList currentStack()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i)
        lines.append(QString::fromUtf8(symbols[i]));
    // The pointers and their strings share one allocation, so a single free releases them all. A
    // null result leaves the list empty.
    std::free(symbols);
    return lines;
}

// Written synchronously: the process aborts right after, before any queue would run.
void writeUncaughtReportNow(const QString& message)
{
    // One clock reading supplies both the line's timestamp and the file's day, so they agree even
    // at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = LogFolder::path();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QByteArray path =
        QFile::encodeName(folder + u'/' + DiagnosticLog::fileName(LogLineFormat::day(now)));
    const QByteArray line =
        (DiagnosticLog::formatLine(now, QStringLiteral("ERROR"), QStringLiteral("Crash"), message)
         + u'\n')
            .toUtf8();
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    writeAll(fd, line.constData(), static_cast<size_t>(line.size()));
    ::close(fd);
}

void onTerminate()
{
    QString name = QStringLiteral("std::terminate");
    QString reason;
    // terminate can also run without an exception, for example when a joinable std::thread is
    // destroyed. The name then stays "std::terminate" and the reason empty.
    if (const std::exception_ptr exception = std::current_exception()) {
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            name = demangled(type->name());
        // Rethrowing is the way to reach what(). Other types keep an empty reason: throwing 42
        // reports "int — (no reason)".
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        } catch (...) {
        }
    }
    const QString message = CrashReporter::exceptionReport(name, reason, currentStack());
    writeUncaughtReportNow(message);
    AppLog::fault(LogCategory::general, message);
    if (previousTerminate)
        previousTerminate();
    // Abort raises SIGABRT, which is trapped too, so a signal line can follow the exception
    // report.
    std::abort();
}

} // namespace

void CrashReporter::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousTerminate = std::set_terminate(&onTerminate);
        prepareSignalLog();
        // The first backtrace loads the unwinder; later calls (in a dying process) must not.
        void* warmUp[1];
        ::backtrace(warmUp, 1);
        installAlternateStack();
        installSignalHandlers();
    });
}

QString CrashReporter::signalLogPath()
{
    return signalLogPathC ? QFile::decodeName(signalLogPathC) : QString();
}

QString CrashReporter::exceptionReport(const QString& name, const QString& reason,
                                       const QStringList& stack)
{
    return QStringLiteral("Uncaught exception: ") + name + QStringLiteral(" — ")
           + (reason.isEmpty() ? QStringLiteral("(no reason)") : reason) + u'\n'
           + stack.join(u'\n');
}

void CrashReporter::appendSignalLine(int signal)
{
    if (!signalLogPathC)
        return;
    const int fd = ::open(signalLogPathC, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    static constexpr char head[] = "FATAL SIGNAL ";
    // The size of the array includes the terminating null, which must not reach the file.
    writeAll(fd, head, sizeof head - 1);
    char buffer[24];
    // Digits are filled in from the end, since formatted printing is not async-signal-safe. For
    // signal 11 the line feed sits at index 23 and the digits at 22 and 21, so three bytes are
    // written from index 21.
    size_t start = sizeof buffer - 1;
    buffer[start] = '\n';
    const bool negative = signal < 0;
    // Widened before negating, so the most negative number has a magnitude too.
    long long magnitude = negative ? -static_cast<long long>(signal) : signal;
    // The body runs at least once so that zero still yields a digit.
    do {
        buffer[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        buffer[--start] = '-';
    writeAll(fd, buffer + start, sizeof buffer - start);
    ::close(fd);
}
