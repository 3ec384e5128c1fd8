#include "Infrastructure/FileSystem/WriteBehindSaveFile.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/PosixError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that the disk sees long sequential writes, small enough that little is left for
// the final flush.
constexpr qint64 writeBackWindow = 8 * 1024 * 1024;

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace

WriteBehindSaveFile::WriteBehindSaveFile(const QString& target)
    : m_target(FileNameBytes::fromText(target))
{
}

WriteBehindSaveFile::~WriteBehindSaveFile()
{
    cancelWriting();
}

bool WriteBehindSaveFile::open(OpenMode mode)
{
    if (isOpen() || !m_temporary.isEmpty())
        return false;
    struct stat existing {};
    const bool replaces = ::stat(m_target.constData(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode)) {
        fail(EISDIR);
        return false;
    }
    // Until the target's permissions are copied, a temporary that replaces a file is the owner's
    // alone; a new file gets what the umask allows, as any file the user makes.
    const QByteArray folder = folderOf(m_target);
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0; ++attempt) {
        const QByteArray candidate = DirectoryEntries::join(
            folder,
            ".tp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part");
        descriptor = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            replaces ? 0600 : 0666);
        if (descriptor >= 0) {
            m_temporary = candidate;
        } else if (errno != EEXIST || attempt == 100) {
            fail(errno);
            return false;
        }
    }
    m_replaces = replaces;
    if (replaces)
        ::fchmod(descriptor, existing.st_mode & 07777);
    if (!QFile::open(descriptor, mode | QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        return false;
    }
    m_writeFailed = false;
    m_written = m_writeBackStarted = 0;
    return true;
}

bool WriteBehindSaveFile::commit()
{
    if (!isOpen() || m_temporary.isEmpty())
        return false;
    if (m_writeFailed || !flush()) {
        const QString reason = errorString();
        cancelWriting();
        setErrorString(reason);
        return false;
    }
    if (::fsync(handle()) != 0) {
        const int error = errno;
        cancelWriting();
        fail(error);
        return false;
    }
    QFile::close();
    const int error = m_replaces ? (::rename(m_temporary.constData(), m_target.constData()) == 0
                                        ? 0
                                        : errno)
                                 : NoReplaceRename::renameBytes(m_temporary, m_target);
    if (error != 0) {
        cancelWriting();
        fail(error);
        return false;
    }
    m_temporary.clear();
    return true;
}

void WriteBehindSaveFile::cancelWriting()
{
    if (isOpen())
        QFile::close();
    if (m_temporary.isEmpty())
        return;
    ::unlink(m_temporary.constData());
    m_temporary.clear();
}

void WriteBehindSaveFile::fail(int errorNumber)
{
    setErrorString(PosixError(errorNumber).description());
}

qint64 WriteBehindSaveFile::writeData(const char* data, qint64 length)
{
    const qint64 written = QFile::writeData(data, length);
    if (written != length)
        m_writeFailed = true;
    if (written > 0) {
        m_written += written;
        if (m_written - m_writeBackStarted >= writeBackWindow)
            startWriteBack();
    }
    return written;
}

void WriteBehindSaveFile::startWriteBack()
{
#ifdef Q_OS_LINUX
    // Bytes still in Qt's buffer (a buffered open) are not in the file yet.
    if (!flush())
        return;
    const int descriptor = handle();
    if (descriptor < 0)
        return;
    const qint64 end = m_written - m_written % writeBackWindow;
    // Only started, not waited for: the disk writes while the next bytes arrive. A failure here
    // only loses the head start, as commit() still flushes everything and reports its errors.
    ::sync_file_range(descriptor, m_writeBackStarted, end - m_writeBackStarted,
                      SYNC_FILE_RANGE_WRITE);
    m_writeBackStarted = end;
#endif
}
