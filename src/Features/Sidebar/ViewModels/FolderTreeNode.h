#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

// One row of the folder tree: a folder with its kind and depth, and what is known of its
// subfolders. `hasChildren` absent means nobody has probed the folder (it may have some); it is
// fixed at creation. Children are listed once, then kept while the row is closed. Owned by its
// parent node or by the tree model. Main thread only.
class FolderTreeNode : public QObject {
    Q_OBJECT
public:
    enum class Kind { home, volume, cloud, folder };

    FolderTreeNode(const QUrl& url, Kind kind, int depth, std::optional<bool> hasChildren,
                   QObject* parent = nullptr);

    const QUrl& url() const { return m_url; }
    Kind kind() const { return m_kind; }
    int depth() const { return m_depth; }
    std::optional<bool> hasChildren() const { return m_hasChildren; }
    const QList<FolderTreeNode*>& children() const { return m_children; }
    bool isLoaded() const { return m_isLoaded; }
    bool isLoading() const { return m_isLoading; }
    bool isExpanded() const { return m_isExpanded; }

    // Below the depth limit and not known to be without subfolders.
    bool isExpandable() const;
    // The symbol of the kind: "house", "internaldrive", "icloud", "folder".
    QString iconSymbol() const;

    // Each emits `changed` only when the value differs.
    void setExpanded(bool expanded);
    void setLoading(bool loading);
    // Replaces the children (taking ownership) and marks the node loaded.
    void setChildren(QList<FolderTreeNode*> children);

    // The running listing's cancel flag; null while none runs.
    std::shared_ptr<std::atomic_bool> loadCancel;
    // Counts loads, so a finished listing can tell whether it is still the current one.
    quint64 loadGeneration = 0;
    // Started with each listing, for the log lines.
    QElapsedTimer loadTimer;

signals:
    void changed();

private:
    QUrl m_url;
    Kind m_kind;
    int m_depth;
    std::optional<bool> m_hasChildren;
    QList<FolderTreeNode*> m_children;
    bool m_isLoaded = false;
    bool m_isLoading = false;
    bool m_isExpanded = false;
};
