/*
 * Answers the catalog's questions from GIO's application registry and starts programs. Lookups
 * turn a URL into a content type, fetch GAppInfo objects and copy them into ApplicationRecord
 * values, so callers hold no GIO references. The launch helpers return nothing for success, a
 * reason for a failure, or an empty text for a failure already reported; reported() turns that
 * into a bool and at most one notice. GIO's "changed" signal sets m_registryChanged, after which
 * applicationsFor() also searches the full list of applications.
 */
#include "Infrastructure/OpenWith/GioApplicationCatalog.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Infrastructure/Platform/TerminalLauncher.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// GIO's headers use "signals" as a member name, which Qt's keyword macro would rewrite.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

// Drops the one reference the pointer owns. unique_ptr does not call its deleter for null, so a
// lookup that found nothing can be stored as it is.
struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, ObjectRelease>;

// Frees the nodes and drops one reference on each element, because GIO hands over both. A GAppInfo
// taken from a node is therefore valid only while its list lives.
struct ListRelease {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using AppInfoList = std::unique_ptr<GList, ListRelease>;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The icon belongs to `info` and the names belong to the icon, so neither is released here. Of a
// themed icon's names only the first is kept. An icon that is neither themed nor a file gives an
// empty text.
QString iconOf(GAppInfo* info)
{
    GIcon* icon = g_app_info_get_icon(info);
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? QString::fromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        // g_file_get_path returns a new string, or null for a file without a local path; fromUtf8
        // and g_free both accept null.
        char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
        const QString result = fromUtf8(path);
        g_free(path);
        return result;
    }
    return {};
}

// The texts are copied, so the record outlives `info`. GIO may have no id for an application, as
// for one made from a command line; the record's id is then empty.
ApplicationRecord recordOf(GAppInfo* info, bool isDefault)
{
    return {fromUtf8(g_app_info_get_id(info)), fromUtf8(g_app_info_get_display_name(info)),
            iconOf(info), isDefault};
}

// Numeric mode compares runs of digits as numbers, so "Tool 9" comes before "Tool 10". The stable
// sort leaves names that compare equal in the order they came.
void sortByName(QList<ApplicationRecord>& records)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(records.begin(), records.end(),
                     [&collator](const ApplicationRecord& a, const ApplicationRecord& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}

// GIO returns a copy that must be freed, or null for a missing key, which becomes an empty text.
// Callers therefore cannot tell a missing key from an empty one.
QString keyString(GDesktopAppInfo* info, const char* key)
{
    char* value = g_desktop_app_info_get_string(info, key);
    const QString text = fromUtf8(value);
    g_free(value);
    return text;
}

// The command lines of a desktop entry's Exec for `urls`, with the field codes of the
// desktop-entry rules expanded: one command for %F, %U or no file code, one per item for %f or
// %u. Nothing when the Exec line does not parse.
std::optional<QList<QStringList>> expandedCommands(GDesktopAppInfo* info, const QList<QUrl>& urls)
{
    const QByteArray exec = keyString(info, "Exec").toUtf8();
    int count = 0;
    char** words = nullptr;
    // g_shell_parse_argv only splits and unquotes the line as a shell would; it expands no
    // variables and runs nothing. `words` is filled only on success, so the early return has
    // nothing to free.
    if (exec.isEmpty() || !g_shell_parse_argv(exec.constData(), &count, &words, nullptr))
        return std::nullopt;
    QStringList pattern;
    for (int i = 0; i < count; ++i)
        pattern << QString::fromUtf8(words[i]);
    g_strfreev(words);
    // These codes stand for a single item: three files with `viewer %f` give three commands, while
    // `viewer %F` gives one command with three arguments.
    const bool perItem = std::any_of(pattern.cbegin(), pattern.cend(), [](const QString& w) {
        return w.contains(QStringLiteral("%f")) || w.contains(QStringLiteral("%u"));
    });
    // Without items this single batch is empty, and the loop below still builds one command, so a
    // program can be started on nothing.
    QList<QList<QUrl>> batches{urls};
    if (perItem && urls.size() > 1) {
        batches.clear();
        for (const QUrl& url : urls)
            batches.append({url});
    }
    const QString icon = keyString(info, "Icon");
    const QString name = fromUtf8(g_app_info_get_name(G_APP_INFO(info)));
    const QString file = fromUtf8(g_desktop_app_info_get_filename(info));
    QList<QStringList> commands;
    for (const QList<QUrl>& batch : batches) {
        QStringList command;
        for (const QString& word : std::as_const(pattern)) {
            QStringList paths;
            QStringList addresses;
            for (const QUrl& url : batch) {
                paths << url.toLocalFile();
                addresses << QString::fromUtf8(FileNameBytes::externalUrl(url).toEncoded());
            }
            // %F, %U and %i can become several arguments or none, so they count only as whole
            // words. Inside a longer word they reach the loop below and are dropped there.
            if (word == u"%F") {
                command << paths;
            } else if (word == u"%U") {
                command << addresses;
            } else if (word == u"%i") {
                if (!icon.isEmpty())
                    command << QStringLiteral("--icon") << icon;
            } else {
                QString expanded;
                for (qsizetype i = 0; i < word.size(); ++i) {
                    // A percent sign at the very end of a word has no code after it and is kept as
                    // plain text.
                    if (word.at(i) != u'%' || i + 1 >= word.size()) {
                        expanded += word.at(i);
                        continue;
                    }
                    const QChar code = word.at(++i);
                    if (code == u'%')
                        expanded += u'%';
                    else if (code == u'f')
                        expanded += paths.value(0);
                    else if (code == u'u')
                        expanded += addresses.value(0);
                    else if (code == u'c')
                        expanded += name;
                    else if (code == u'k')
                        expanded += file;
                    // Deprecated and unknown codes are dropped.
                }
                // A word that its codes emptied, such as `%f` without items, is left out, while
                // one written as "" in the Exec line is a real argument and stays. `--open=%f`
                // without items still gives `--open=`.
                if (!expanded.isEmpty() || word.isEmpty())
                    command << expanded;
            }
        }
        // An Exec line of nothing but `%F`, started without items, leaves no command.
        // launchInTerminal() answers an empty list as it does a line that does not parse.
        if (!command.isEmpty())
            commands << command;
    }
    return commands;
}

// A desktop entry with Terminal=true runs in the user's own terminal: GIO would pick one from a
// fixed list, or fail without one.
std::optional<QString> launchInTerminal(GDesktopAppInfo* info, const QList<QUrl>& urls)
{
    const std::optional<QList<QStringList>> commands = expandedCommands(info, urls);
    if (!commands || commands->isEmpty())
        return L10n::text("launch.application.bad_exec");
    // The entry's Path is the folder the program starts in; the home folder stands in when there
    // is none.
    QString folder = keyString(info, "Path");
    if (folder.isEmpty())
        folder = QDir::homePath();
    const TerminalLauncher terminal;
    // With one command per item, the first that fails ends the loop and the whole launch counts as
    // failed, though commands before it have already been run.
    for (const QStringList& command : *commands) {
        if (!terminal.run(command, folder, TerminalLauncher::chosenOption()))
            return QString(); // reported by the terminal launcher
    }
    return std::nullopt;
}

// Why GIO would not take a desktop entry as an application it can start: the entry is of
// another kind, or the program it names is not installed.
QString whyNotAnApplication(GKeyFile* keys)
{
    // A key that is missing or cannot be read gives an empty text, so an entry without a Type is
    // answered as "not a launcher" below.
    const auto value = [keys](const char* key) {
        char* text = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
        const QString result = fromUtf8(text);
        g_free(text);
        return result;
    };
    if (value(G_KEY_FILE_DESKTOP_KEY_TYPE) != QLatin1String(G_KEY_FILE_DESKTOP_TYPE_APPLICATION))
        return L10n::text("launch.application.not_a_launcher");
    // TryExec, when present, names the program whose presence decides whether the entry is usable.
    // Otherwise the first word of Exec is looked for: `viewer --new %F` is searched for as
    // `viewer`.
    QString program = value(G_KEY_FILE_DESKTOP_KEY_TRY_EXEC);
    if (program.isEmpty()) {
        const QByteArray exec = value(G_KEY_FILE_DESKTOP_KEY_EXEC).toUtf8();
        char** words = nullptr;
        if (!exec.isEmpty() && g_shell_parse_argv(exec.constData(), nullptr, &words, nullptr)) {
            program = fromUtf8(words[0]);
            g_strfreev(words);
        }
    }
    const QByteArray wanted = program.toUtf8();
    char* found = program.isEmpty() ? nullptr : g_find_program_in_path(wanted.constData());
    g_free(found);
    if (!program.isEmpty() && !found)
        return L10n::format(QStringLiteral("launch.application.program_missing %@"), {program});
    // Either the program was found or the entry names none that can be read, so only the general
    // answer is left.
    return L10n::text("launch.application.bad_entry");
}

// Nothing when the program started; else why not (empty when that was reported already).
std::optional<QString> launchInfo(GAppInfo* info, const QList<QUrl>& urls)
{
    if (G_IS_DESKTOP_APP_INFO(info)
        && g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(info), "Terminal"))
        return launchInTerminal(G_DESKTOP_APP_INFO(info), urls);
    GList* uris = nullptr;
    // The GList only borrows its texts, so `encoded` must own them until the launch has returned.
    // For the same reason the list is freed with g_list_free, which leaves the elements alone.
    QList<QByteArray> encoded;
    encoded.reserve(urls.size());
    for (const QUrl& url : urls)
        encoded.append(FileNameBytes::externalUrl(url).toEncoded());
    for (const QByteArray& uri : encoded)
        uris = g_list_append(uris, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_uris(info, uris, nullptr, &error);
    g_list_free(uris);
    std::optional<QString> failure;
    // The message is copied into `failure` before the error that owns it is freed.
    if (!started)
        failure = error ? fromUtf8(error->message) : L10n::text("launch.application.unknown");
    if (error)
        g_error_free(error);
    return failure;
}

// Reports `failure` of starting `name`, when there is one to report; true when it started.
bool reported(const QString& name, const std::optional<QString>& failure)
{
    if (!failure)
        return true;
    if (!failure->isEmpty())
        LaunchFailureReport::report(
            L10n::format(QStringLiteral("launch.application.failed %@"), {name}), *failure);
    return false;
}

// Tries up to three ways: by path for an ordinary name, by name and content through a descriptor
// when the text carries raw bytes, and by extension alone when that file cannot be opened.
// O_NONBLOCK keeps the open from waiting for a writer on a FIFO. GIO's content types on Linux are
// MIME names, so the result can be passed to it unchanged.
QByteArray contentTypeOf(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (!FileNameBytes::carriesBytes(path))
        return QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    // The database would open the file by the text of its name: it reads the bytes' file here.
    const int descriptor = ::open(FileNameBytes::fromText(path).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    QFile file;
    // AutoCloseHandle makes QFile close the descriptor, but only once its own open has succeeded;
    // after a failed one it is closed by hand below.
    if (descriptor >= 0 && file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QMimeDatabase()
            .mimeTypeForFileNameAndData(path.mid(path.lastIndexOf(u'/') + 1), &file)
            .name()
            .toUtf8();
    if (descriptor >= 0)
        ::close(descriptor);
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

} // namespace

// The flag is set before the signal goes out, so a listener that asks for a list straight away
// already gets the wider search. None of the functions below clears it, so the wider search stays
// on after the first change.
void GioApplicationCatalog::onRegistryChanged(void* catalog)
{
    auto* self = static_cast<GioApplicationCatalog*>(catalog);
    self->m_registryChanged.store(true, std::memory_order_relaxed);
    Q_EMIT self->changed();
}

namespace {

// Fits the signal's C signature, monitor first and user data last, to the static member, which can
// reach m_registryChanged.
void registryChanged(GAppInfoMonitor*, gpointer catalog)
{
    GioApplicationCatalog::onRegistryChanged(catalog);
}

} // namespace

QList<ApplicationRecord> GioApplicationCatalog::applicationsFor(const QUrl& url) const
{
    if (url.isEmpty())
        return {};
    const QByteArray type = contentTypeOf(url);
    // FALSE also accepts a default application that takes only file paths and no URIs.
    const AppInfoPtr fallback(g_app_info_get_default_for_type(type.constData(), FALSE));
    QList<ApplicationRecord> result;
    const QString defaultID = fallback ? fromUtf8(g_app_info_get_id(fallback.get())) : QString();
    const AppInfoList all(g_app_info_get_all_for_type(type.constData()));
    for (GList* node = all.get(); node; node = node->next) {
        auto* info = static_cast<GAppInfo*>(node->data);
        if (!g_app_info_should_show(info))
            continue;
        const ApplicationRecord record = recordOf(info, false);
        // The default is left out here and put in front after sorting, so it is listed once and
        // stands first whatever its name. It does not pass the should-show test, so a hidden
        // default is still listed.
        if (record.id != defaultID)
            result.append(record);
    }
    // Relaxed order is enough, as the flag guards no other data: it only decides whether the
    // slower search runs.
    if (m_registryChanged.load(std::memory_order_relaxed))
        addInstalledSince(type, defaultID, result);
    sortByName(result);
    if (fallback)
        result.prepend(recordOf(fallback.get(), true));
    return result;
}

void GioApplicationCatalog::addInstalledSince(const QByteArray& type, const QString& defaultID,
                                              QList<ApplicationRecord>& result) const
{
    // GIO builds its index of types once per process and refreshes it only from the cache that
    // update-desktop-database writes, which many installers skip; its full list does follow
    // every entry, so an application installed since start is found there by its MimeType.
    QSet<QString> listed{defaultID};
    // Ids already listed, the default's among them, are skipped below, so no application is added
    // a second time.
    for (const ApplicationRecord& record : std::as_const(result))
        listed.insert(record.id);
    const AppInfoList all(g_app_info_get_all());
    for (GList* node = all.get(); node; node = node->next) {
        auto* info = static_cast<GAppInfo*>(node->data);
        if (!g_app_info_should_show(info) || listed.contains(fromUtf8(g_app_info_get_id(info))))
            continue;
        const char** types = g_app_info_get_supported_types(info);
        // `types` is null for an application that declares no content types; otherwise a null
        // entry ends the array.
        for (qsizetype i = 0; types && types[i]; ++i) {
            // The item's type may be a special case of the one an entry names: C source
            // (text/x-csrc) is also text/plain, so an editor listing only text/plain is found. The
            // break adds an application once even when several of its types match.
            if (g_content_type_is_a(type.constData(), types[i])) {
                result.append(recordOf(info, false));
                break;
            }
        }
    }
}

// FolderHandler::makeTessaplume() searches this list to learn whether its desktop entry is
// installed, so an entry that GIO says not to show counts as missing there.
QList<ApplicationRecord> GioApplicationCatalog::allApplications() const
{
    QList<ApplicationRecord> result;
    const AppInfoList all(g_app_info_get_all());
    for (GList* node = all.get(); node; node = node->next) {
        auto* info = static_cast<GAppInfo*>(node->data);
        if (g_app_info_should_show(info))
            result.append(recordOf(info, false));
    }
    sortByName(result);
    return result;
}

// The monitor reports changes only while someone holds it, so the reference from
// g_app_info_monitor_get is kept until the destructor. The handler gets the bare `this`, so it
// must not outlive this object.
GioApplicationCatalog::GioApplicationCatalog()
{
    GAppInfoMonitor* monitor = g_app_info_monitor_get();
    m_monitor = monitor;
    m_handler = g_signal_connect(monitor, "changed", G_CALLBACK(registryChanged), this);
}

GioApplicationCatalog::~GioApplicationCatalog()
{
    if (m_monitor) {
        // Disconnected before the reference is dropped: another holder could keep the monitor
        // alive, and it would then call the handler with a pointer to a destroyed catalog.
        g_signal_handler_disconnect(m_monitor, m_handler);
        g_object_unref(m_monitor);
    }
}

bool GioApplicationCatalog::launch(const QString& applicationID, const QList<QUrl>& urls)
{
    const QByteArray id = applicationID.toUtf8();
    const AppInfoPtr info(G_APP_INFO(g_desktop_app_info_new(id.constData())));
    // Without an entry there is no display name to show, so the notice names the id instead.
    if (!info)
        return reported(applicationID, L10n::text("launch.application.not_installed"));
    return reported(fromUtf8(g_app_info_get_display_name(info.get())), launchInfo(info.get(), urls));
}

// A name ending in ".desktop" is read as a desktop entry, and any other regular file is started as
// a program. Both ways pass no URLs, since the file is itself the thing to start, and end in
// launchInfo(), so an entry with Terminal=true opens in the user's terminal here too.
bool GioApplicationCatalog::launchLauncher(const QUrl& launcher)
{
    const QString path = launcher.toLocalFile();
    // Asked of the file by its bytes; named in a notice as the list shows it.
    const QString name = FileNameBytes::displayed(path.mid(path.lastIndexOf(u'/') + 1));
    const QByteArray local = FileNameBytes::fromText(path);
    struct stat status {};
    // stat follows symbolic links, so a link to a launcher is accepted. A folder is refused here;
    // its execute permission would otherwise let it pass the access() test below.
    if (path.isEmpty() || ::stat(local.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return reported(name, L10n::text("launch.application.not_a_launcher"));
    if (path.endsWith(QLatin1String(".desktop"))) {
        GError* error = nullptr;
        GKeyFile* keys = g_key_file_new();
        const bool loaded = g_key_file_load_from_file(keys, local.constData(), G_KEY_FILE_NONE,
                                                      &error);
        const AppInfoPtr info(loaded ? G_APP_INFO(g_desktop_app_info_new_from_keyfile(keys))
                                     : nullptr);
        // There are two ways to fail: the file could not be read or parsed, which sets `error`, or
        // GIO refused the parsed entry, which gives null without an error. For the second the
        // reason is worked out from the keys, so this must come before they are freed.
        const QString refusal = info    ? QString()
                                : error ? fromUtf8(error->message)
                                        : whyNotAnApplication(keys);
        g_key_file_free(keys);
        if (!info) {
            if (error)
                g_error_free(error);
            return reported(name, refusal);
        }
        if (error)
            g_error_free(error);
        return reported(fromUtf8(g_app_info_get_display_name(info.get())), launchInfo(info.get(), {}));
    }
    if (::access(local.constData(), X_OK) != 0)
        return reported(name, L10n::text("launch.application.not_executable"));
    // The program's own path as its whole command line, quoted so no character of the name is
    // ever read as an argument separator; GIO starts it directly, not through a shell.
    char* quoted = g_shell_quote(local.constData());
    GError* error = nullptr;
    const AppInfoPtr info(
        g_app_info_create_from_commandline(quoted, nullptr, G_APP_INFO_CREATE_NONE, &error));
    g_free(quoted);
    if (!info) {
        // The text is copied out first, because g_error_free takes the message with it.
        const QString reason = error ? fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        return reported(name, reason.isEmpty() ? L10n::text("launch.application.unknown") : reason);
    }
    if (error)
        g_error_free(error);
    return reported(name, launchInfo(info.get(), {}));
}

bool GioApplicationCatalog::setDefault(const QString& applicationID, const QUrl& url)
{
    const QByteArray id = applicationID.toUtf8();
    const AppInfoPtr info(G_APP_INFO(g_desktop_app_info_new(id.constData())));
    // Built before the null test because both failures below put it in their notice; without an
    // entry the bare id stands in for the name.
    const QString what =
        L10n::format(QStringLiteral("launch.default.failed %@"),
                     {info ? fromUtf8(g_app_info_get_display_name(info.get())) : applicationID});
    if (!info) {
        LaunchFailureReport::report(what, L10n::text("launch.application.not_installed"));
        return false;
    }
    const QByteArray type = contentTypeOf(url);
    GError* error = nullptr;
    const bool done = g_app_info_set_as_default_for_type(info.get(), type.constData(), &error);
    if (!done) {
        LaunchFailureReport::report(
            what, error ? fromUtf8(error->message) : L10n::text("launch.application.unknown"));
    }
    if (error)
        g_error_free(error);
    return done;
}

std::optional<QString> GioApplicationCatalog::openWithDefault(const QUrl& url)
{
    const QByteArray uri = FileNameBytes::externalUrl(url).toEncoded();
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error))
        return std::nullopt;
    // A reason is returned even when GIO sets no error, so the caller can tell failure from
    // success by the optional alone.
    const QString reason = error ? fromUtf8(error->message) : L10n::text("launch.application.unknown");
    if (error)
        g_error_free(error);
    return reason;
}

std::optional<ApplicationRecord> GioApplicationCatalog::defaultForScheme(const QString& scheme) const
{
    const QByteArray name = scheme.toUtf8();
    const AppInfoPtr info(g_app_info_get_default_for_uri_scheme(name.constData()));
    if (!info)
        return std::nullopt;
    // Marked as the default because the lookup asked for just that application.
    return recordOf(info.get(), true);
}

bool GioApplicationCatalog::resetDefault(const QUrl& url)
{
    // GIO's reset of a type keeps nothing of the user's own for it, which is what undoing means.
    g_app_info_reset_type_associations(contentTypeOf(url).constData());
    // GIO's reset returns nothing, so there is no refusal to pass on. FolderHandler::undo()
    // therefore forgets the remembered handler after each reset through this catalog.
    return true;
}
