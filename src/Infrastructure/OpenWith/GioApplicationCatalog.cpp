#include "Infrastructure/OpenWith/GioApplicationCatalog.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <memory>

// GIO's headers use "signals" as a member name, which Qt's keyword macro would rewrite.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, ObjectRelease>;

struct ListRelease {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using AppInfoList = std::unique_ptr<GList, ListRelease>;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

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
        char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
        const QString result = fromUtf8(path);
        g_free(path);
        return result;
    }
    return {};
}

ApplicationRecord recordOf(GAppInfo* info, bool isDefault)
{
    return {fromUtf8(g_app_info_get_id(info)), fromUtf8(g_app_info_get_display_name(info)),
            iconOf(info), isDefault};
}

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

bool launchInfo(GAppInfo* info, const QList<QUrl>& urls)
{
    GList* uris = nullptr;
    QList<QByteArray> encoded;
    encoded.reserve(urls.size());
    for (const QUrl& url : urls)
        encoded.append(url.toEncoded());
    for (const QByteArray& uri : encoded)
        uris = g_list_append(uris, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_uris(info, uris, nullptr, &error);
    g_list_free(uris);
    if (error)
        g_error_free(error);
    return started;
}

} // namespace

QList<ApplicationRecord> GioApplicationCatalog::applicationsFor(const QUrl& url) const
{
    if (url.isEmpty())
        return {};
    const QByteArray type =
        QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name().toUtf8();
    const AppInfoPtr fallback(g_app_info_get_default_for_type(type.constData(), FALSE));
    QList<ApplicationRecord> result;
    const QString defaultID = fallback ? fromUtf8(g_app_info_get_id(fallback.get())) : QString();
    const AppInfoList all(g_app_info_get_all_for_type(type.constData()));
    for (GList* node = all.get(); node; node = node->next) {
        auto* info = static_cast<GAppInfo*>(node->data);
        if (!g_app_info_should_show(info))
            continue;
        const ApplicationRecord record = recordOf(info, false);
        if (record.id != defaultID)
            result.append(record);
    }
    sortByName(result);
    if (fallback)
        result.prepend(recordOf(fallback.get(), true));
    return result;
}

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

bool GioApplicationCatalog::launch(const QString& applicationID, const QList<QUrl>& urls)
{
    const QByteArray id = applicationID.toUtf8();
    const AppInfoPtr info(G_APP_INFO(g_desktop_app_info_new(id.constData())));
    return info && launchInfo(info.get(), urls);
}

bool GioApplicationCatalog::launchLauncher(const QUrl& launcher)
{
    const QString path = launcher.toLocalFile();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return false;
    const QByteArray local = QFile::encodeName(path);
    if (file.suffix() == QLatin1String("desktop")) {
        const AppInfoPtr info(
            G_APP_INFO(g_desktop_app_info_new_from_filename(local.constData())));
        return info && launchInfo(info.get(), {});
    }
    if (!file.isExecutable())
        return false;
    // The program's own path as its whole command line, quoted so no character of the name is
    // ever read as an argument separator; GIO starts it directly, not through a shell.
    char* quoted = g_shell_quote(local.constData());
    GError* error = nullptr;
    const AppInfoPtr info(
        g_app_info_create_from_commandline(quoted, nullptr, G_APP_INFO_CREATE_NONE, &error));
    g_free(quoted);
    if (error)
        g_error_free(error);
    return info && launchInfo(info.get(), {});
}
