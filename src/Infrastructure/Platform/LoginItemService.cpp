#include "Infrastructure/Platform/LoginItemService.h"

#include "Infrastructure/Platform/LoginItemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// One argument of an Exec line: double-quoted with the quoting rule's escapes, then the string
// value's own backslash escape, and "%" doubled so no field code is read into it.
QString execArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : argument) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            quoted += u'\\';
        quoted += ch;
    }
    quoted += u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

} // namespace

LoginItemService::LoginItemService()
    : LoginItemService(defaultAutostartFolder(), QCoreApplication::applicationFilePath())
{
}

LoginItemService::LoginItemService(QString autostartFolder, QString executablePath)
    : m_folder(std::move(autostartFolder))
    , m_executablePath(std::move(executablePath))
{
}

QString LoginItemService::defaultAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart");
}

QString LoginItemService::entryPath() const
{
    return QDir(m_folder).filePath(entryFileName);
}

LoginItemService::Status LoginItemService::status() const
{
    return QFileInfo::exists(entryPath()) ? Status::enabled : Status::notRegistered;
}

void LoginItemService::registerApp()
{
    const QByteArray text = entryText(m_executablePath).toUtf8();
    if (!QDir().mkpath(m_folder))
        throw LoginItemError(LoginItemError::Case::writeFailed, m_folder);
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw LoginItemError(LoginItemError::Case::writeFailed,
                             entryPath() + QStringLiteral(": ") + file.errorString());
}

void LoginItemService::unregisterApp()
{
    QFile file(entryPath());
    if (file.exists() && !file.remove())
        throw LoginItemError(LoginItemError::Case::removeFailed,
                             entryPath() + QStringLiteral(": ") + file.errorString());
}

QString LoginItemService::entryText(const QString& executablePath)
{
    const bool hasControl =
        std::any_of(executablePath.cbegin(), executablePath.cend(),
                    [](QChar ch) { return ch.category() == QChar::Other_Control; });
    if (executablePath.isEmpty() || QDir::isRelativePath(executablePath) || hasControl)
        throw LoginItemError(LoginItemError::Case::invalidExecutable, executablePath);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tessaplume\n"
                          "Exec=")
           + execArgument(executablePath)
           + QStringLiteral("\n"
                            "Icon=co.quenby.Tessaplume\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
}
