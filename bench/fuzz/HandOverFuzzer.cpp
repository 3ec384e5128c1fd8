// Feeds arbitrary bytes to what another start of the app, or any local program of this user,
// hands over: the single-instance message and the "tessaplume:" URLs in it (the input itself is
// read as one URL too). A URL names absolute paths only, exactly the bytes it encodes, none of
// which a system call would cut short; written back as a URL it reads the same.

#include "FuzzSupport.h"

#include "Common/Utilities/LaunchArguments.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/SingleInstance.h"

using namespace FuzzSupport;

namespace {

QString urlFor(const URLAction& action)
{
    QString text = action.kind == URLAction::Kind::open ? QStringLiteral("tessaplume://open")
                                                        : QStringLiteral("tessaplume://bookmark/add");
    QChar separator = u'?';
    auto add = [&](const QByteArray& path) {
        text += separator + QStringLiteral("paths=") + QString::fromLatin1(path.toPercentEncoding());
        separator = u'&';
    };
    for (const QUrl& url : action.urls)
        add(FileNameBytes::fromText(url.toLocalFile()));
    return text;
}

void checkURL(const QString& raw)
{
    URLActionHandler::listReference(raw);
    const std::optional<URLAction> action = URLActionHandler::parse(raw);
    if (!action)
        return;
    require(!action->urls.isEmpty(), "an action names a path");
    for (const QUrl& url : action->urls) {
        const QByteArray path = FileNameBytes::fromText(url.toLocalFile());
        require(url.isLocalFile() && path.startsWith('/') && !path.contains('\0'),
                "an action's URL is an absolute path without NUL");
    }
    require(URLActionHandler::parse(urlFor(*action)) == action, "an action writes back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = bytes(data, size);
    checkURL(QString::fromUtf8(input));
    const std::optional<QStringList> arguments = SingleInstance::decodeMessage(input);
    if (!arguments)
        return 0;
    require(SingleInstance::decodeMessage(SingleInstance::encodeMessage(*arguments)) == arguments,
            "a hand-over writes back the same");
    for (const QString& argument : LaunchArguments::absolutised(*arguments, QStringLiteral("/work")))
        checkURL(argument);
    return 0;
}
