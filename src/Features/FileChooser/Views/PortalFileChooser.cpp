/*
 * Asks the desktop's portal for files over D-Bus and makes the exchange look like a modal call.
 * choose turns the request into a map of options, sends it, and waits in the event loop of a
 * dialog that is never drawn until the answer arrives. The answer's URIs then become the app's
 * URLs. Where the portal cannot express the request or the call fails, the app's own chooser takes
 * over. The filter types must be registered with Qt D-Bus before a message carries them.
 */
#include "Features/FileChooser/Views/PortalFileChooser.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/ViewModels/FileChooserContents.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>

namespace {

const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// One rule of a portal filter: 0 and a glob, or 1 and a MIME type.
struct PortalFilterRule {
    uint kind = 0;
    QString pattern;
};

// A named filter, "(sa(us))" on the bus.
struct PortalFilter {
    QString name;
    QList<PortalFilterRule> rules;
};

} // namespace

// The macro has to stand in the global namespace, so the anonymous one is closed before it and
// opened again after.
Q_DECLARE_METATYPE(PortalFilterRule)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

// The order of the fields makes the bus signature "(us)"; the reading operator must keep the same
// order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterRule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

// Registering a type with Qt D-Bus takes both operators, even though the filters here are only
// sent.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterRule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

// The local static runs the registration once, so the constructor and options can both call this
// freely. Types that are contained in others come first.
void registerFilterTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalFilterRule>();
        qDBusRegisterMetaType<QList<PortalFilterRule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(registered);
}

std::optional<PortalFilter> filterFor(FileChooserRequest::Contents contents)
{
    switch (contents) {
    case FileChooserRequest::Contents::any:
        return std::nullopt;
    case FileChooserRequest::Contents::images:
        return PortalFilter{L10n::text("file_chooser.filter.images"), {{1, QStringLiteral("image/*")}}};
    case FileChooserRequest::Contents::themeBundles:
        return PortalFilter{L10n::text("file_chooser.filter.theme_bundles"),
                            {{0, QStringLiteral("*.") + QString(FileChooserContents::themeBundleSuffix)}}};
    }
    return std::nullopt;
}

// How the portal finds the window its chooser belongs to: an X11 window by its id; on other
// platforms none.
QString parentWindowHandle(QWidget* parent)
{
    if (!parent || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return {};
    // The id is written in hexadecimal without a prefix: window 60817415 gives "x11:3a00007".
    // window() is used because the parent may be a widget inside the top-level window.
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
}

// The app's URLs of the URIs the portal answered with; each carries the name's bytes
// percent-encoded.
QList<QUrl> chosenItems(const QVariantMap& results)
{
    // An answer without "uris" gives an empty list, and an item that is not a local file is logged
    // and skipped while the others are kept.
    QList<QUrl> chosen;
    for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
        // Strict parsing takes the URI as it stands; the tolerant mode would try to repair a stray
        // percent sign and so could change the name.
        const QUrl url = FileNameBytes::internalUrl(QUrl(uri, QUrl::StrictMode));
        if (url.isLocalFile())
            chosen.append(url);
        else
            AppLog::error(LogCategory::general,
                          QStringLiteral("The file chooser answered with an item that is not a "
                                         "local file: ")
                              + uri);
    }
    return chosen;
}

} // namespace

PortalFileChooser::PortalFileChooser(const QDBusConnection& bus)
    : m_bus(bus)
{
    registerFilterTypes();
}

// Reads the interface's version property, which arrives wrapped in a variant. An error, an empty
// reply or a value that is not a number (read as 0) all count as no portal, as does a version
// below 3.
bool PortalFileChooser::answers(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::objectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << chooserInterface << QStringLiteral("version");
    // A portal started by this call may take a moment to answer.
    const QDBusMessage reply = QDBusConnection(bus).call(get, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const uint version = qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt();
    return version >= 3;
}

// Builds everything that follows from the request alone; choose adds the token, which belongs to a
// single call. Saving takes a suggested name, while opening takes the switches for several items
// and for folders. A folder pick gets no filter, as it offers no files.
QVariantMap PortalFileChooser::options(const FileChooserRequest& request)
{
    registerFilterTypes();
    QVariantMap options;
    options.insert(QStringLiteral("modal"), true);
    if (!request.prompt.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.prompt);
    if (request.pick == FileChooserRequest::Pick::newFile) {
        if (!request.suggestedName.isEmpty())
            options.insert(QStringLiteral("current_name"), request.suggestedName);
    } else {
        options.insert(QStringLiteral("multiple"), request.several);
        options.insert(QStringLiteral("directory"),
                       request.pick == FileChooserRequest::Pick::folder);
    }
    if (request.pick != FileChooserRequest::Pick::folder) {
        if (const std::optional<PortalFilter> filter = filterFor(request.contents)) {
            // The same filter is sent as the only entry of the list and as the current one, so it
            // is in force from the start.
            options.insert(QStringLiteral("filters"), QVariant::fromValue(QList{*filter}));
            options.insert(QStringLiteral("current_filter"), QVariant::fromValue(*filter));
        }
    }
    // The folder as its bytes, NUL-terminated.
    const QString folder = FileNameBytes::localPath(request.startFolder);
    // A byte array is sent because a D-Bus string must be valid UTF-8, which a folder's name need
    // not be. "/tmp" goes out as five bytes with its NUL.
    if (!folder.isEmpty())
        options.insert(QStringLiteral("current_folder"),
                       FileNameBytes::fromText(folder) + QByteArray(1, '\0'));
    return options;
}

QList<QUrl> PortalFileChooser::choose(QWidget* parent, const FileChooserRequest& request)
{
    // The options can ask for files or for folders but not for both at once, so this pick goes to
    // the app's own chooser.
    if (request.pick == FileChooserRequest::Pick::fileOrFolder)
        return m_ownChooser.choose(parent, request);
    PortalRequest portalRequest(m_bus);
    QVariantMap optionsGiven = options(request);
    optionsGiven.insert(QStringLiteral("handle_token"), portalRequest.token());
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::objectPath, chooserInterface,
        request.pick == FileChooserRequest::Pick::newFile ? QStringLiteral("SaveFile")
                                                          : QStringLiteral("OpenFile"));
    call << parentWindowHandle(parent) << request.title << optionsGiven;

    // Stands for the portal's chooser among the app's windows, as Qt's own native dialogs do: a
    // modal dialog that is never drawn keeps the user's input from the other windows meanwhile.
    QDialog standIn(parent ? parent->window() : nullptr);
    standIn.setAttribute(Qt::WA_DontShowOnScreen);
    uint response = PortalRequest::ended;
    QVariantMap results;
    bool failed = false;
    // Connected before the call is sent, so no answer can be missed. The lambdas may capture
    // locals by reference because exec() below keeps this function running while they are called.
    QObject::connect(&portalRequest, &PortalRequest::answered, &standIn,
                     [&](uint answer, const QVariantMap& answerResults) {
                         response = answer;
                         results = answerResults;
                         standIn.done(QDialog::Accepted);
                     });
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &standIn);
    // The reply only names the request object; the user's choice comes later through answered,
    // once follow has been given that object.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &standIn, [&, watcher] {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            AppLog::error(LogCategory::general, QStringLiteral("The desktop's file chooser did "
                                                               "not open: ")
                                                    + reply.error().name() + QStringLiteral(": ")
                                                    + reply.error().message());
            // Set apart from the response, so that a call that failed leads to the app's own
            // chooser while a cancelled one gives an empty list.
            failed = true;
            portalRequest.fail();
        } else {
            portalRequest.follow(reply.value());
        }
    });
    standIn.exec();
    if (failed)
        return m_ownChooser.choose(parent, request);
    if (response == PortalRequest::ended)
        AppLog::error(LogCategory::general,
                      QStringLiteral("The desktop's file chooser ended without a choice"));
    if (response != PortalRequest::success)
        return {};
    QList<QUrl> chosen = chosenItems(results);
    // The size is tested because resize(1) on an empty list would add an empty URL.
    if (!request.several && chosen.size() > 1)
        chosen.resize(1);
    return chosen;
}
