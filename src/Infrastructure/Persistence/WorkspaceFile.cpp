/*
 * Loads and saves the workspace file as JSON. Reading keeps "no file" apart from "unreadable
 * file": only the latter goes through keepDamaged, though the caller gets an empty result for
 * both. Writing encodes first and then replaces the file through QSaveFile, reporting a failed
 * write as WorkspaceFileWriteError.
 */
#include "Infrastructure/Persistence/WorkspaceFile.h"

#include "Domain/Support/AppError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

class WorkspaceFileWriteError : public AppError {
public:
    explicit WorkspaceFileWriteError(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString localizationKey() const override { return QStringLiteral("workspace.error.write"); }
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// An empty `aside` means the move failed; the log then says so, and the notice is still added.
void keepDamaged(const QString& filePath, const QString& reason, const QString& noticeKey)
{
    const QString aside = DamagedFile::moveAside(filePath);
    AppLog::error(LogCategory::general,
                  QStringLiteral("workspaces file unreadable (") + reason + QStringLiteral("), ")
                      + (aside.isEmpty() ? QStringLiteral("could not be moved aside")
                                         : QStringLiteral("kept as ") + aside));
    DamagedStateNotices::shared().addKept(noticeKey, filePath, aside);
}

} // namespace

namespace WorkspaceFile {

QString defaultFilePath()
{
    const QString folder = AppFolders::applicationSupport();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("workspaces.json"));
}

std::optional<WorkspacesFile> read(const QString& filePath, const QString& damagedNoticeKey)
{
    QFile file(filePath);
    // A missing file is a normal state, so it is neither logged nor noticed.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        keepDamaged(filePath, file.errorString(), damagedNoticeKey);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        return WorkspacesFile::fromJson(bytes);
    } catch (const AppError& error) {
        // Only AppError counts as damage; an exception of another type passes through to the
        // caller.
        keepDamaged(filePath, error.description(), damagedNoticeKey);
    }
    return std::nullopt;
}

void write(const WorkspacesFile& file, const QString& filePath)
{
    // Encoded before the file is opened, so an encoding error leaves the disk untouched.
    const QByteArray bytes = file.toJson();
    QSaveFile out(filePath);
    // The tests run in order and stop at the first failure. After a short write, commit is never
    // reached, and QSaveFile drops its temporary file when destroyed.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw WorkspaceFileWriteError(out.errorString());
}

} // namespace WorkspaceFile
