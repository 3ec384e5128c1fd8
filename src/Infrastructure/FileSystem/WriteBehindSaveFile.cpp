#include "Infrastructure/FileSystem/WriteBehindSaveFile.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

// Large enough that the disk sees long sequential writes, small enough that little is left for
// the final flush.
constexpr qint64 writeBackWindow = 8 * 1024 * 1024;

} // namespace

WriteBehindSaveFile::WriteBehindSaveFile(const QString& name)
    : QSaveFile(name)
{
}

qint64 WriteBehindSaveFile::writeData(const char* data, qint64 length)
{
    const qint64 written = QSaveFile::writeData(data, length);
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
