#include "Infrastructure/FileSystem/LauncherEntry.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/FolderChild.h"

#include <QProcess>
#include <QRegularExpression>

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole of a regular file open as `descriptor`, which is closed; nothing for anything else
// or a file larger than the limit.
std::optional<QByteArray> contentsOf(int descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<QByteArray> contents;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size <= LauncherEntry::sizeLimit) {
        // One byte more than its size tells a file that grew since the stat: refused, not cut.
        QByteArray buffer(qsizetype(status.st_size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < buffer.size()) {
            const ssize_t count =
                ::read(descriptor, buffer.data() + filled, size_t(buffer.size() - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                failed = true;
            if (count <= 0)
                break;
            filled += count;
        }
        if (!failed && filled <= status.st_size) {
            buffer.truncate(filled);
            contents = std::move(buffer);
        }
    }
    ::close(descriptor);
    return contents;
}

// The keys' locales for one locale name, most particular first, as the desktop entry rules
// match "lang_COUNTRY.ENCODING@MODIFIER": lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QByteArrayList localeVariants(const QByteArray& locale)
{
    const qsizetype at = locale.indexOf('@');
    const QByteArray modifier = at >= 0 ? locale.mid(at) : QByteArray();
    QByteArray base = at >= 0 ? locale.left(at) : locale;
    if (const qsizetype dot = base.indexOf('.'); dot >= 0)
        base.truncate(dot);
    const qsizetype underscore = base.indexOf('_');
    const QByteArray language = underscore >= 0 ? base.left(underscore) : base;
    if (language.isEmpty())
        return {};
    QByteArrayList variants;
    if (underscore >= 0 && !modifier.isEmpty())
        variants << base + modifier;
    if (underscore >= 0)
        variants << base;
    if (!modifier.isEmpty())
        variants << language + modifier;
    variants << language;
    return variants;
}

struct KeyFileFree {
    void operator()(GKeyFile* keys) const { g_key_file_free(keys); }
};

QString takeText(char* text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

std::optional<LauncherEntry> LauncherEntry::read(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return read(FolderChild(FileNameBytes::fromText(path)), true);
}

std::optional<LauncherEntry> LauncherEntry::read(const FolderChild& child, bool followLink)
{
    // Without waiting: a FIFO would wait for a writer, a device for its driver.
    const std::optional<QByteArray> contents =
        contentsOf(child.open(O_RDONLY | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW)));
    if (!contents)
        return std::nullopt;
    return parse(*contents);
}

std::optional<LauncherEntry> LauncherEntry::parse(const QByteArray& contents,
                                                  const QByteArrayList& locales)
{
    const std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    // Every translation is kept: the look-up below chooses among them in its own order.
    if (!g_key_file_load_from_data(keys.get(), contents.constData(), gsize(contents.size()),
                                   G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
        return std::nullopt;
    // As the desktop takes an entry: its first group is the entry.
    if (takeText(g_key_file_get_start_group(keys.get())) != QLatin1String(G_KEY_FILE_DESKTOP_GROUP))
        return std::nullopt;
    const auto text = [&keys](const QByteArray& key) {
        return takeText(
            g_key_file_get_string(keys.get(), G_KEY_FILE_DESKTOP_GROUP, key.constData(), nullptr));
    };
    // GLib's own look-up tries "sr@latin" before "sr_RS"; the desktop entry rules do not.
    QByteArrayList variants;
    for (const QByteArray& locale : locales)
        variants << localeVariants(locale);
    const auto localised = [&text, &variants](const QByteArray& key) {
        for (const QByteArray& variant : std::as_const(variants)) {
            const QString value = text(key + '[' + variant + ']');
            if (!value.isEmpty())
                return value;
        }
        return text(key);
    };
    LauncherEntry entry;
    entry.name = text(G_KEY_FILE_DESKTOP_KEY_NAME);
    entry.displayName = localised(G_KEY_FILE_DESKTOP_KEY_NAME);
    entry.icon = localised(G_KEY_FILE_DESKTOP_KEY_ICON);
    entry.exec = text(G_KEY_FILE_DESKTOP_KEY_EXEC);
    entry.tryExec = text(G_KEY_FILE_DESKTOP_KEY_TRY_EXEC);
    entry.windowClass = text(G_KEY_FILE_DESKTOP_KEY_STARTUP_WM_CLASS);
    entry.flatpakID = text("X-Flatpak");
    return entry;
}

QByteArrayList LauncherEntry::userLocales()
{
    QByteArrayList locales;
    const QByteArray languages = qgetenv("LANGUAGE");
    if (!languages.isEmpty()) {
        locales = languages.split(':');
    } else {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QByteArray value = qgetenv(variable);
            if (!value.isEmpty()) {
                locales << value;
                break;
            }
        }
    }
    locales.removeIf([](const QByteArray& locale) {
        return locale.isEmpty() || locale == "C" || locale.startsWith("C.") || locale == "POSIX";
    });
    return locales;
}

std::optional<LauncherAppearance> LauncherEntry::appearance() const
{
    // A Name may hold escaped line breaks and tabs; a row shows one line.
    const QString shown = displayName.simplified();
    if (shown.isEmpty())
        return std::nullopt;
    QString iconName = icon.trimmed();
    if (!iconName.startsWith(u'/')) {
        for (const QLatin1StringView extension :
             {QLatin1StringView(".png"), QLatin1StringView(".svg"), QLatin1StringView(".xpm")}) {
            if (iconName.endsWith(extension)) {
                iconName.chop(extension.size());
                break;
            }
        }
        if (iconName.contains(u'/'))
            iconName.clear();
    }
    return LauncherAppearance{shown, iconName};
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
