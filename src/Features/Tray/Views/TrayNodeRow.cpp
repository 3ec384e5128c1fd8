#include "Features/Tray/Views/TrayNodeRow.h"

#include "Common/UI/ElidedLabel.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Features/Deck/Views/InstantListMenu.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TraySymbolLabel.h"
#include "Infrastructure/Platform/ItemReference.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The item's target, resolved with access and nothing else; any failure is no target.
// Staleness is ignored and the stored bookmark is left as it is.
std::optional<QUrl> resolveItem(const BookmarkItem& item)
{
    try {
        return ItemReference::resolve(item.bookmarkData(),
                                               ItemReference::Scope::withAccess)
            .url;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

TrayNodeRow::TrayNodeRow(const TrayDeckNode& node, int depth,
                               std::shared_ptr<const Context> context, QWidget* parent)
    : QWidget(parent)
    , m_node(node)
    , m_depth(depth)
    , m_context(std::move(context))
{
    if (m_node.isFolder())
        buildFolderRow();
    else if (m_node.bookmarkItem()->isSeparator())
        buildSeparatorRow();
    else
        buildItemRow(*m_node.bookmarkItem());
}

bool TrayNodeRow::isExpanded() const
{
    return m_node.isFolder() && m_context->expandedFolders->contains(m_node.id());
}

QList<TrayNodeRow*> TrayNodeRow::childRows() const
{
    if (!m_childrenBox)
        return {};
    return m_childrenBox->findChildren<TrayNodeRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void TrayNodeRow::buildItemRow(BookmarkItem& item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_clickTarget = new TrayClickableRow(this);
    m_clickTarget->setObjectName(QStringLiteral("itemRow"));
    auto* row = new QHBoxLayout(m_clickTarget);
    row->setContentsMargins(m_depth * indentStep + baseInset, 4, 12, 4);
    auto* name = new ElidedLabel(item.name(), m_clickTarget);
    QFont font = name->font();
    font.setPixelSize(13);
    name->setFont(font);
    row->addWidget(name, 1);
    layout->addWidget(m_clickTarget);

    m_url = resolveItem(item);
    if (!m_url) {
        auto* dim = new QGraphicsOpacityEffect(m_clickTarget);
        dim->setOpacity(0.4);
        m_clickTarget->setGraphicsEffect(dim);
    }
    connect(m_clickTarget, &TrayClickableRow::clicked, this, [this] {
        if (m_url)
            m_context->onActivate(*m_url);
    });
    connect(m_clickTarget, &TrayClickableRow::contextRequested, this,
            [this](const QPoint& position) {
                if (const std::unique_ptr<InstantListMenu> menu = makeFolderMenu())
                    menu->run(position);
            });
}

std::unique_ptr<InstantListMenu> TrayNodeRow::makeFolderMenu()
{
    BookmarkItem* item = m_node.bookmarkItem();
    if (!item || item->isSeparator())
        return nullptr;
    const std::shared_ptr<const Context> context = m_context;
    InstantListMenu::Options options;
    options.onActivate = [context] {
        if (context->closePopover)
            context->closePopover();
    };
    options.onMenuTracking = context->onMenuTracking;
    options.background = m_context->menuBackground;
    options.foreground = m_context->menuForeground;
    // No parent: the menu runs its own loop and may outlive a row rebuilt meanwhile.
    return InstantListMenu::make(*item, m_context->instantListSource, std::move(options));
}

void TrayNodeRow::buildSeparatorRow()
{
    auto* layout = new QVBoxLayout(this);
    // 3.5 above and below, rounded to whole pixels around the 1-pixel line.
    layout->setContentsMargins(m_depth * indentStep + baseInset, 3, 12, 4);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("separatorRow"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.15f);
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    layout->addWidget(line);
}

void TrayNodeRow::buildFolderRow()
{
    const BookmarkFolder& folder = *m_node.bookmarkFolder();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_clickTarget = new TrayClickableRow(this);
    m_clickTarget->setObjectName(QStringLiteral("folderRow"));
    auto* row = new QHBoxLayout(m_clickTarget);
    row->setContentsMargins(m_depth * indentStep + baseInset, 4, 12, 4);
    row->setSpacing(4);
    m_chevron = new TraySymbolLabel(QStringLiteral("chevron.right"), 9, 10, QStringLiteral("›"),
                                       m_clickTarget);
    row->addWidget(m_chevron);
    row->addWidget(
        new TraySymbolLabel(folder.iconSymbol(), 12, 16, QStringLiteral("▤"), m_clickTarget));
    auto* name = new QLabel(folder.name(), m_clickTarget);
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    name->setFont(font);
    row->addWidget(name);
    if (folder.workspaceID()) {
        auto* badge = new TraySymbolLabel(QStringLiteral("macwindow.on.rectangle"), 9, 0,
                                             QStringLiteral("▣"), m_clickTarget);
        badge->setObjectName(QStringLiteral("workspaceBadge"));
        badge->setForegroundRole(QPalette::Highlight);
        row->addWidget(badge);
    }
    row->addStretch(1);
    layout->addWidget(m_clickTarget);

    m_childrenBox = new QWidget(this);
    m_childrenLayout = new QVBoxLayout(m_childrenBox);
    m_childrenLayout->setContentsMargins(0, 0, 0, 0);
    m_childrenLayout->setSpacing(0);
    layout->addWidget(m_childrenBox);

    connect(m_clickTarget, &TrayClickableRow::clicked, this, &TrayNodeRow::toggle);
    rebuildChildren();
}

void TrayNodeRow::toggle()
{
    QSet<QUuid>& expanded = *m_context->expandedFolders;
    if (expanded.remove(m_node.id()))
        forgetDescendants(m_node);
    else
        expanded.insert(m_node.id());
    rebuildChildren();
}

void TrayNodeRow::forgetDescendants(const TrayDeckNode& node)
{
    for (const TrayDeckNode& child : TrayDeckNode::children(*node.bookmarkFolder())) {
        if (child.isFolder()) {
            m_context->expandedFolders->remove(child.id());
            forgetDescendants(child);
        }
    }
}

void TrayNodeRow::rebuildChildren()
{
    const bool open = isExpanded();
    m_chevron->setRotation(open ? 90 : 0);
    qDeleteAll(childRows());
    if (open) {
        for (const TrayDeckNode& child : TrayDeckNode::children(*m_node.bookmarkFolder()))
            m_childrenLayout->addWidget(
                new TrayNodeRow(child, m_depth + 1, m_context, m_childrenBox));
    }
    m_childrenBox->setVisible(open);
}
