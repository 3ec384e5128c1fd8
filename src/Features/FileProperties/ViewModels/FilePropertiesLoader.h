#pragma once

#include "Domain/Models/FileAttributeToggle.h"
#include "Domain/Models/FileAttributes.h"

#include <QObject>
#include <QUrl>

#include <optional>

class FileAttributesService;

// The attributes of one item for the properties window and the inspector's info tab. The last
// request wins: a newer load or edit supersedes the one in flight, whose result is then dropped.
// An edit shows at once, is written through the service, and is then replaced by what the disk
// holds, so a failed write puts the real state back (and says why in `errorMessage`).
//
// Main thread only; the service reads and writes on its own worker.
class FilePropertiesLoader : public QObject {
    Q_OBJECT
public:
    explicit FilePropertiesLoader(FileAttributesService& service, QObject* parent = nullptr);

    // What is shown; none when nothing is.
    const std::optional<FileAttributes>& attributes() const { return m_attributes; }
    // The item whose load is in flight; none when no load is pending.
    const std::optional<QUrl>& loadingURL() const { return m_loadingURL; }
    // Why the last edit of the shown item failed; empty when it did not.
    const QString& errorMessage() const { return m_errorMessage; }

    // None empties the loader. The item already shown is not read again, and an edit's pending
    // re-read of it goes on; another item is read, the previous one staying until it arrives.
    void load(const std::optional<QUrl>& url);
    // Nothing when nothing is shown. Otherwise shows the edit, writes it (every applied edit is
    // written, in order), then shows the item as re-read unless a newer request superseded it.
    void apply(const FileAttributeToggle& toggle);

signals:
    void attributesChanged();
    void loadingURLChanged();
    void errorMessageChanged();

private:
    enum class TaskKind { load, apply };
    struct Task {
        quint64 id = 0;
        TaskKind kind = TaskKind::load;
    };

    quint64 startTask(TaskKind kind);
    bool isCurrent(quint64 id) const { return m_task && m_task->id == id; }
    void setAttributes(const std::optional<FileAttributes>& attributes);
    void setLoadingURL(const std::optional<QUrl>& url);
    void setErrorMessage(const QString& message);

    FileAttributesService& m_service;
    std::optional<FileAttributes> m_attributes;
    std::optional<QUrl> m_loadingURL;
    QString m_errorMessage;
    std::optional<Task> m_task;
    quint64 m_nextTaskID = 1;
};
