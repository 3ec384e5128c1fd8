#include "Infrastructure/Search/MetadataRecord.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Search/ContentTypeTree.h"

#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>

MetadataRecord::MetadataRecord(QString folderPath, QString fileName, bool isDirectory)
    : m_folderPath(std::move(folderPath))
    , m_fileName(std::move(fileName))
    , m_isDirectory(isDirectory)
{
}

const QString& MetadataRecord::path()
{
    if (!m_path)
        m_path = m_folderPath.endsWith(u'/') ? m_folderPath + m_fileName
                                             : m_folderPath + u'/' + m_fileName;
    return *m_path;
}

QString MetadataRecord::fold(const QString& text)
{
    bool plainAscii = true;
    for (const QChar character : text) {
        if (character.unicode() >= 0x80) {
            plainAscii = false;
            break;
        }
    }
    if (plainAscii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.category() != QChar::Mark_NonSpacing)
            folded.append(character);
    }
    return folded.toCaseFolded();
}

const QString& MetadataRecord::foldedName()
{
    if (!m_foldedName)
        m_foldedName = fold(m_fileName);
    return *m_foldedName;
}

const QSet<QString>& MetadataRecord::contentTypeTree()
{
    if (!m_contentTypeTree)
        m_contentTypeTree = &ContentTypeTree::forItem(m_fileName, m_isDirectory);
    return *m_contentTypeTree;
}

const std::optional<QDateTime>& MetadataRecord::contentChangeDate()
{
    if (!m_contentChangeDate) {
        struct stat status {};
        if (::fstatat(AT_FDCWD, FileNameBytes::fromText(path()).constData(), &status, AT_SYMLINK_NOFOLLOW)
            == 0) {
            const qint64 milliseconds =
                qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
            m_contentChangeDate =
                std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC));
        } else {
            m_contentChangeDate = std::optional<QDateTime>();
        }
    }
    return *m_contentChangeDate;
}

bool MetadataRecord::hasUserTags()
{
    return !FileItemReader::tagEntries(QUrl::fromLocalFile(path())).isEmpty();
}
