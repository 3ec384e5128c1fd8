#pragma once

#include "Domain/Models/FileItem.h"

#include <QFuture>
#include <QTest>

#include <optional>

namespace FileListTestItems {

// A listed item of the folder "/f" with only the fields the model looks at.
inline FileItem item(const QString& name, bool isDirectory = false,
                     std::optional<qint64> size = std::nullopt)
{
    FileItem item;
    item.setUrl(QUrl::fromLocalFile(QStringLiteral("/f/") + name));
    item.name = name;
    item.isDirectory = isDirectory;
    item.size = isDirectory ? std::nullopt : size;
    return item;
}

inline FileItem folder(const QString& name)
{
    return item(name, true);
}

inline QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names << item.name;
    return names;
}

inline QUrl idOf(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral("/f/") + name);
}

// Runs the main thread's events until `future` has finished (continuations run there).
template <typename Result> bool settle(const QFuture<Result>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 5000);
}

} // namespace FileListTestItems
