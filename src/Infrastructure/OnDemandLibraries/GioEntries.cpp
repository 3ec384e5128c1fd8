// The GIO functions the Open With catalogue calls (see OnDemandLibrary.h); GLib's and GObject's
// own stay linked, as Qt's event loop needs GLib at start anyway.
#include "Infrastructure/OnDemandLibraries/OnDemandLibrary.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// clang-format off
TESSAPLUME_ON_DEMAND_ENTRY(gio, GAppInfo *, g_app_info_create_from_commandline, (const char* a0, const char* a1, GAppInfoCreateFlags a2, GError** a3), (a0, a1, a2, a3))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GList *, g_app_info_get_all, (), ())
TESSAPLUME_ON_DEMAND_ENTRY(gio, GList *, g_app_info_get_all_for_type, (const char* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GAppInfo *, g_app_info_get_default_for_type, (const char* a0, gboolean a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GAppInfo *, g_app_info_get_default_for_uri_scheme, (const char* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, const char *, g_app_info_get_display_name, (GAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GIcon *, g_app_info_get_icon, (GAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, const char *, g_app_info_get_id, (GAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, const char *, g_app_info_get_name, (GAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, const char **, g_app_info_get_supported_types, (GAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, gboolean, g_app_info_launch_default_for_uri, (const char* a0, GAppLaunchContext* a1, GError** a2), (a0, a1, a2))
TESSAPLUME_ON_DEMAND_ENTRY(gio, gboolean, g_app_info_launch_uris, (GAppInfo* a0, GList* a1, GAppLaunchContext* a2, GError** a3), (a0, a1, a2, a3))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GAppInfoMonitor *, g_app_info_monitor_get, (), ())
TESSAPLUME_ON_DEMAND_ENTRY(gio, void, g_app_info_reset_type_associations, (const char* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, gboolean, g_app_info_set_as_default_for_type, (GAppInfo* a0, const char* a1, GError** a2), (a0, a1, a2))
TESSAPLUME_ON_DEMAND_ENTRY(gio, gboolean, g_app_info_should_show, (GAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, gboolean, g_content_type_is_a, (const gchar* a0, const gchar* a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(gio, gboolean, g_desktop_app_info_get_boolean, (GDesktopAppInfo* a0, const char* a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(gio, const char *, g_desktop_app_info_get_filename, (GDesktopAppInfo* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, char *, g_desktop_app_info_get_string, (GDesktopAppInfo* a0, const char* a1), (a0, a1))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GDesktopAppInfo *, g_desktop_app_info_new, (const char* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GDesktopAppInfo *, g_desktop_app_info_new_from_keyfile, (GKeyFile* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, char *, g_file_get_path, (GFile* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GFile *, g_file_icon_get_file, (GFileIcon* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, const gchar* const *, g_themed_icon_get_names, (GThemedIcon* a0), (a0))
TESSAPLUME_ON_DEMAND_ENTRY(gio, GType, g_app_info_get_type, (), ())
TESSAPLUME_ON_DEMAND_ENTRY(gio, GType, g_desktop_app_info_get_type, (), ())
TESSAPLUME_ON_DEMAND_ENTRY(gio, GType, g_file_icon_get_type, (), ())
TESSAPLUME_ON_DEMAND_ENTRY(gio, GType, g_themed_icon_get_type, (), ())
// clang-format on
