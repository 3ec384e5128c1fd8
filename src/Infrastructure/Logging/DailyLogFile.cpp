#include "Infrastructure/Logging/DailyLogFile.h"

#include <QDir>

DailyLogFile::DailyLogFile(FileNameForDay fileName, Pruner prune)
    : m_fileName(std::move(fileName))
    , m_prune(std::move(prune))
{
}

void DailyLogFile::write(const QByteArray& bytes, const QString& day, const QString& folder)
{
    if (day != m_currentDay || folder != m_folder || !m_handle.isOpen()) {
        m_handle.close();
        m_currentDay = day;
        m_folder = folder;
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        if (m_prune)
            m_prune(folder, day);
        m_handle.setFileName(folder + u'/' + m_fileName(day));
        // Append mode continues a file the app wrote earlier the same day after its last byte.
        if (!m_handle.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    m_handle.write(bytes);
    m_handle.flush();
}
