#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The temporary names one upload run writes its files under ("." + a new UUID + ".tptmp" beside
// each target), as the upload journal knows them (RemoteUploadJournal). Each journal change is a
// durable rewrite of its file: the run notes the names of many coming files ahead in one change,
// and forgets the names that went from the server together, with the next change and when it
// ends, so that a batch of small files is not paced by the disk. Without a server key the names
// are made and nothing is noted.
// One run's worker thread.
class RemoteUploadTemporaries {
public:
    explicit RemoteUploadTemporaries(QString serverKey);
    // Forgets the names that went and those never used; the kept ones stay noted.
    ~RemoteUploadTemporaries();
    RemoteUploadTemporaries(const RemoteUploadTemporaries&) = delete;
    RemoteUploadTemporaries& operator=(const RemoteUploadTemporaries&) = delete;

    // Notes one temporary beside each of `targets` (the run's next files) in one change.
    void reserve(const QStringList& targets);
    // A temporary beside `target`, noted before it is handed out: one reserved in its folder,
    // else one noted now.
    QString take(const QString& target);
    // `temporary` is no longer on the server (renamed into place or removed).
    void gone(const QString& temporary);
    // `temporary` may still be on the server: it stays noted for a later sweep, and its upload no
    // longer runs.
    void kept(const QString& temporary);
    // Whether the leftovers of earlier uploads in `folder` are to be looked for now: the first
    // time the run asks, and again once one of its own temporaries was kept.
    bool sweepDue(const QString& folder);

private:
    void note(const QStringList& temporaries);

    QString m_serverKey;
    // Noted and not yet handed out, by folder.
    QHash<QString, QStringList> m_reserved;
    // Handed out and gone from the server, to be forgotten with the next change.
    QStringList m_gone;
    QSet<QString> m_swept;
};
