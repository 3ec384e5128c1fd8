#include "Infrastructure/Uninstaller/LauncherEntry.h"

#include "Infrastructure/FileSystem/RegularFile.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Desktop entries are small; anything larger is no launcher worth reading whole.
constexpr qint64 sizeLimit = 1024 * 1024;

} // namespace

std::optional<LauncherEntry> LauncherEntry::read(const QString& path)
{
    // By the path's bytes, and never a FIFO that would wait for a writer.
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file || file->size() > sizeLimit)
        return std::nullopt;
    const QString locale = QLocale().name();
    const QString language = locale.section(u'_', 0, 0);
    const QString fullKey = QStringLiteral("Name[%1]=").arg(locale);
    const QString languageKey = QStringLiteral("Name[%1]=").arg(language);
    QString localized;
    QString languageOnly;
    LauncherEntry entry;
    QTextStream lines(file.get());
    bool inEntry = false;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const auto value = [&line](QLatin1StringView key) {
            return line.mid(key.size()).trimmed();
        };
        if (line.startsWith(QLatin1StringView("Name=")))
            entry.name = value(QLatin1StringView("Name="));
        else if (line.startsWith(fullKey))
            localized = line.mid(fullKey.size()).trimmed();
        else if (line.startsWith(languageKey))
            languageOnly = line.mid(languageKey.size()).trimmed();
        else if (line.startsWith(QLatin1StringView("Exec=")))
            entry.exec = value(QLatin1StringView("Exec="));
        else if (line.startsWith(QLatin1StringView("TryExec=")))
            entry.tryExec = value(QLatin1StringView("TryExec="));
        else if (line.startsWith(QLatin1StringView("StartupWMClass=")))
            entry.windowClass = value(QLatin1StringView("StartupWMClass="));
        else if (line.startsWith(QLatin1StringView("X-Flatpak=")))
            entry.flatpakID = value(QLatin1StringView("X-Flatpak="));
    }
    entry.displayName = !localized.isEmpty()      ? localized
                        : !languageOnly.isEmpty() ? languageOnly
                                                  : entry.name;
    return entry;
}

QString LauncherEntry::program(const QString& exec)
{
    const QStringList words = QProcess::splitCommand(exec);
    for (const QString& word : words) {
        static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
        if (word == u"env" || word.endsWith(u"/env") || assignment.match(word).hasMatch())
            continue;
        return word;
    }
    return {};
}
