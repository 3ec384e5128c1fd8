#include "Features/Sidebar/ViewModels/FolderTreeNode.h"

#include "Features/Sidebar/ViewModels/FolderTreeListing.h"

FolderTreeNode::FolderTreeNode(const QUrl& url, Kind kind, int depth,
                               std::optional<bool> hasChildren, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_kind(kind)
    , m_depth(depth)
    , m_hasChildren(hasChildren)
{
}

bool FolderTreeNode::isExpandable() const
{
    return m_depth < FolderTreeListing::kMaxDepth && m_hasChildren != false;
}

QString FolderTreeNode::iconSymbol() const
{
    switch (m_kind) {
    case Kind::home:
        return QStringLiteral("house");
    case Kind::volume:
        return QStringLiteral("internaldrive");
    case Kind::cloud:
        return QStringLiteral("icloud");
    case Kind::folder:
        break;
    }
    return QStringLiteral("folder");
}

void FolderTreeNode::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    emit changed();
}

void FolderTreeNode::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit changed();
}

void FolderTreeNode::setChildren(QList<FolderTreeNode*> children)
{
    qDeleteAll(m_children);
    m_children = std::move(children);
    for (FolderTreeNode* child : std::as_const(m_children))
        child->setParent(this);
    m_isLoaded = true;
    emit changed();
}
