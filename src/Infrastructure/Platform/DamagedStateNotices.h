#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

// What the user is to be told of the app's state files found damaged and kept aside (the data
// store, the settings, the workspaces and their tabs, the deck's backup, the journals, themes):
// one notice per file, naming the copy kept, waiting until the window that says them takes them.
// Any thread; `added` is emitted on the main thread.
class DamagedStateNotices : public QObject {
    Q_OBJECT

public:
    static DamagedStateNotices& shared();

    // Adds a notice, already in the user's words.
    void add(const QString& notice);
    // Adds the notice of `noticeKey` (a text with one "%@") naming `keptAs`, the copy kept, or
    // `filePath` when the file could not be moved aside.
    void addKept(const QString& noticeKey, const QString& filePath, const QString& keptAs);
    // The notices not yet taken, oldest first; taking them clears the list.
    QStringList take();

signals:
    void added();

private:
    DamagedStateNotices() = default;

    QMutex m_mutex;
    QStringList m_notices;
};
