#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

// What a query may ask of one walked item. Only the name is known up front; the rest is read
// from the file system the first time a predicate asks for it, so an item that fails on its name
// costs nothing more. One thread at a time.
class MetadataRecord {
public:
    MetadataRecord(QString folderPath, QString fileName, bool isDirectory);

    // The folder's path, "/" and the name; joined on first use.
    const QString& path();
    // The name shown for the item; here always its file name.
    const QString& displayName() const { return m_fileName; }
    const QString& fileName() const { return m_fileName; }
    bool isDirectory() const { return m_isDirectory; }

    // The name with letter case and diacritics folded away (see `fold`).
    const QString& foldedName();
    const QSet<QString>& contentTypeTree();
    // The last change of the item's contents (the modification time); none when unreadable.
    const std::optional<QDateTime>& contentChangeDate();
    bool hasUserTags();

    // Case-folded, canonically decomposed, combining marks removed: "É" and "e" fold alike.
    static QString fold(const QString& text);

private:
    QString m_folderPath;
    std::optional<QString> m_path;
    QString m_fileName;
    bool m_isDirectory;
    std::optional<QString> m_foldedName;
    const QSet<QString>* m_contentTypeTree = nullptr;
    std::optional<std::optional<QDateTime>> m_contentChangeDate;
};
