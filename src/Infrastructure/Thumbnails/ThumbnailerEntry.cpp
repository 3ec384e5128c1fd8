#include "Infrastructure/Thumbnails/ThumbnailerEntry.h"

#include "Domain/Support/FileNameBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The key-file escapes of a value: \s, \n, \t, \r and \\.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value.at(index);
        if (c != u'\\' || index + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++index);
        switch (next.unicode()) {
        case 's':
            result.append(u' ');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'r':
            result.append(u'\r');
            break;
        case '\\':
            result.append(u'\\');
            break;
        default:
            // Not a key-file escape: the quoting rules of Exec read it later.
            result.append(c);
            result.append(next);
        }
    }
    return result;
}

// Exec's arguments: separated by spaces; a double-quoted argument keeps its spaces and takes
// backslash escapes of ", `, $ and \.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar c = exec.at(index);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && index + 1 < exec.size()) {
                current.append(exec.at(++index));
            } else {
                current.append(c);
            }
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString programPath(const QString& program)
{
    if (program.contains(u'/'))
        return QFile::exists(program) ? program : QString();
    return QStandardPaths::findExecutable(program);
}

QStringList entryFolders()
{
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    folders << dataDirs.split(u':', Qt::SkipEmptyParts);
    for (QString& folder : folders)
        folder += QStringLiteral("/thumbnailers");
    return folders;
}

} // namespace

std::optional<ThumbnailerEntry> ThumbnailerEntry::parse(const QByteArray& text,
                                                        const QString& source)
{
    ThumbnailerEntry entry;
    entry.source = source;
    bool inGroup = false;
    QString exec;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Thumbnailer Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
    }
    const std::optional<QStringList> arguments = splitExec(exec);
    if (!arguments || arguments->isEmpty() || entry.mimeTypes.isEmpty())
        return std::nullopt;
    entry.exec = *arguments;
    return entry;
}

namespace {

// The installed entries, read again only after an entry folder changed: an inotify watch on each
// folder (on its parent while it does not exist) says so, so a thumbnail asks no disk for them.
// Without inotify they are read every time.
class InstalledEntries {
public:
    ~InstalledEntries()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }

    QList<ThumbnailerEntry> get(const std::function<QList<ThumbnailerEntry>()>& read)
    {
        const QMutexLocker lock(&m_lock);
        const QStringList folders = entryFolders();
        if (m_watch < 0 || folders != m_folders || changed()) {
            watch(folders);
            m_entries = read();
        }
        return m_entries;
    }

private:
    // Whether an event came since the last look; takes them all.
    bool changed() const
    {
        bool any = false;
        char events[4096];
        while (::read(m_watch, events, sizeof events) > 0)
            any = true;
        return any;
    }

    void watch(const QStringList& folders)
    {
        if (m_watch >= 0)
            ::close(m_watch);
        m_folders = folders;
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch < 0)
            return;
        constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                      | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF
                                      | IN_MOVE_SELF;
        for (const QString& folder : folders) {
            if (::inotify_add_watch(m_watch, FileNameBytes::fromText(folder).constData(), kChanges) < 0)
                ::inotify_add_watch(m_watch,
                                    FileNameBytes::fromText(QFileInfo(folder).path()).constData(),
                                    IN_CREATE | IN_MOVED_TO);
        }
    }

    QMutex m_lock;
    int m_watch = -1;
    QStringList m_folders;
    QList<ThumbnailerEntry> m_entries;
};

} // namespace

QList<ThumbnailerEntry> ThumbnailerEntry::installed()
{
    static InstalledEntries cache;
    return cache.get(&readInstalled);
}

QList<ThumbnailerEntry> ThumbnailerEntry::readInstalled()
{
    QList<ThumbnailerEntry> entries;
    QSet<QString> seen;
    for (const QString& folder : entryFolders()) {
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (seen.contains(name))
                continue;
            seen.insert(name);
            QFile file(folder + u'/' + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            std::optional<ThumbnailerEntry> entry = parse(file.read(64 * 1024), file.fileName());
            if (!entry || (!entry->tryExec.isEmpty() && programPath(entry->tryExec).isEmpty()))
                continue;
            entries.append(std::move(*entry));
        }
    }
    return entries;
}

QList<QByteArray> ThumbnailerEntry::arguments(const QByteArray& inputPath,
                                              const QByteArray& inputURI,
                                              const QByteArray& outputPath, int size) const
{
    if (exec.isEmpty())
        return {};
    const QString program = programPath(exec.first());
    if (program.isEmpty())
        return {};
    // A path Qt found or checked, so in Qt's own encoding.
    QList<QByteArray> result{QFile::encodeName(program)};
    for (qsizetype index = 1; index < exec.size(); ++index) {
        const QByteArray argument = exec.at(index).toUtf8();
        QByteArray filled;
        for (qsizetype at = 0; at < argument.size(); ++at) {
            const char c = argument.at(at);
            if (c != '%' || at + 1 == argument.size()) {
                filled.append(c);
                continue;
            }
            switch (argument.at(++at)) {
            case 'i':
                filled += inputPath;
                break;
            case 'u':
                filled += inputURI;
                break;
            case 'o':
                filled += outputPath;
                break;
            case 's':
                filled += QByteArray::number(size);
                break;
            case '%':
                filled += '%';
                break;
            default:
                // Unknown codes stand for nothing, as in desktop entries.
                break;
            }
        }
        result.append(filled);
    }
    return result;
}
