#include "Infrastructure/FileSystem/FileNameContentTypes.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace {

// "*." followed by a literal: matches exactly the names that end in that suffix.
bool isSuffixPattern(const QString& pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")))
        return false;
    for (qsizetype index = 2; index < pattern.size(); ++index) {
        const QChar character = pattern.at(index);
        if (character == u'*' || character == u'?' || character == u'[' || character == u'\\')
            return false;
    }
    return true;
}

// The patterns of another shape than a suffix in the shared MIME database's "globs2" files
// (lines "weight:type:pattern[:flags]"); none when the system has no such file. Reading them is
// far cheaper than asking every type for its patterns, which parses one XML file per type.
std::optional<QStringList> otherPatternsFromGlobFiles()
{
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        QStringLiteral("mime/globs2"));
    if (files.isEmpty())
        return std::nullopt;
    QStringList others;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() < 3)
                continue;
            const QString pattern = QString::fromUtf8(fields[2]);
            if (!isSuffixPattern(pattern))
                others << pattern;
        }
    }
    return others;
}

struct Cache {
    Cache()
    {
        // Every pattern of another shape, as one case-insensitive expression: a superset of what
        // those patterns match, whatever their own case rule.
        std::optional<QStringList> patterns = otherPatternsFromGlobFiles();
        if (!patterns) {
            patterns.emplace();
            for (const QMimeType& type : database.allMimeTypes()) {
                for (const QString& pattern : type.globPatterns()) {
                    if (!isSuffixPattern(pattern))
                        *patterns << pattern;
                }
            }
        }
        patterns->removeDuplicates();
        QStringList others;
        for (const QString& pattern : std::as_const(*patterns))
            others << QStringLiteral("(?:%1)").arg(
                QRegularExpression::wildcardToRegularExpression(pattern));
        otherPatterns =
            QRegularExpression(others.join(u'|'), QRegularExpression::CaseInsensitiveOption);
        otherPatterns.optimize();
        hasOtherPatterns = !others.isEmpty();
    }

    QString lookUp(const QString& fileName) const
    {
        return database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    }

    QMimeDatabase database;
    QRegularExpression otherPatterns;
    bool hasOtherPatterns = false;
    QReadWriteLock lock;
    QHash<QString, QString> bySuffix;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

} // namespace

QString FileNameContentTypes::forFileName(const QString& fileName)
{
    Cache& shared = cache();
    if (shared.hasOtherPatterns && shared.otherPatterns.match(fileName).hasMatch())
        return shared.lookUp(fileName);

    const qsizetype dot = fileName.indexOf(u'.');
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot);
    {
        const QReadLocker reader(&shared.lock);
        const auto found = shared.bySuffix.constFind(suffix);
        if (found != shared.bySuffix.constEnd())
            return *found;
    }
    const QString name = shared.lookUp(fileName);
    const QWriteLocker writer(&shared.lock);
    shared.bySuffix.insert(suffix, name);
    return name;
}
