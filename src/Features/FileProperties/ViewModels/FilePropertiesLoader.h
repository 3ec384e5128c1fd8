#pragma once

#include "Domain/Models/FileAttributeToggle.h"
#include "Domain/Models/FileAttributes.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <optional>

class DirectorySizeService;
class FileAttributesService;

// The attributes of one item for the properties window and the inspector's info tab. The last
// request wins: a newer load or edit supersedes the one in flight, whose result is then dropped.
// An edit shows at once, is written through the service, and is then replaced by what the disk
// holds, so a failed write puts the real state back (and says why in `errorMessage`). A folder's
// size is its tree's total, measured after its attributes arrived (a total already known for the
// folder's modification date is used at once); another item stops the measurement.
//
// Main thread only; the services read, write and measure on their own workers, and what they
// return is published on a later turn of the main loop, never inside the call that asked.
class FilePropertiesLoader : public QObject {
    Q_OBJECT
public:
    FilePropertiesLoader(FileAttributesService& service, DirectorySizeService& sizes,
                         QObject* parent = nullptr);
    ~FilePropertiesLoader() override;

    // What is shown; none when nothing is.
    const std::optional<FileAttributes>& attributes() const { return m_attributes; }
    // The item whose load is in flight; none when no load is pending.
    const std::optional<QUrl>& loadingURL() const { return m_loadingURL; }
    // Why the last edit of the shown item failed; empty when it did not.
    const QString& errorMessage() const { return m_errorMessage; }
    // Whether the shown folder's total is being measured.
    bool isMeasuring() const { return m_isMeasuring; }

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
    void isMeasuringChanged();

private:
    enum class TaskKind { load, apply };
    struct Task {
        quint64 id = 0;
        TaskKind kind = TaskKind::load;
    };

    quint64 startTask(TaskKind kind);
    bool isCurrent(quint64 id) const { return m_task && m_task->id == id; }
    void setAttributes(const std::optional<FileAttributes>& attributes);
    // Shows attributes read from the disk, with the folder total once it is known.
    void showRead(FileAttributes read);
    void stopMeasuring();
    void setMeasuring(bool measuring);
    void setLoadingURL(const std::optional<QUrl>& url);
    void setErrorMessage(const QString& message);

    FileAttributesService& m_service;
    DirectorySizeService& m_sizes;
    QFuture<qint64> m_measurement;
    quint64 m_measurementID = 0;
    bool m_isMeasuring = false;
    std::optional<FileAttributes> m_attributes;
    std::optional<QUrl> m_loadingURL;
    QString m_errorMessage;
    std::optional<Task> m_task;
    quint64 m_nextTaskID = 1;
};
