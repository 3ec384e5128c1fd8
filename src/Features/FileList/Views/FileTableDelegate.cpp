#include "Features/FileList/Views/FileTableDelegate.h"

#include "Common/UI/FileIcon.h"
#include "Common/UI/RenameTextField.h"
#include "Common/UI/TagDotsView.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/ViewModels/NameFolderSplit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int inset = 4;

QColor dimmed(const QColor& color)
{
    QColor result = color;
    result.setAlphaF(color.alphaF() * 0.55);
    return result;
}

// The download badge: a small cloud with a downward arrow.
void paintCloudBadge(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF cloud = box.adjusted(1, box.height() * 0.2, -1, -box.height() * 0.2);
    QPainterPath path;
    path.addRoundedRect(cloud, cloud.height() / 2, cloud.height() / 2);
    painter.drawPath(path);
    const double x = cloud.center().x();
    painter.drawLine(QPointF(x, cloud.top() + 2), QPointF(x, cloud.bottom() - 2));
    painter.drawLine(QPointF(x - 2.5, cloud.bottom() - 4.5), QPointF(x, cloud.bottom() - 2));
    painter.drawLine(QPointF(x + 2.5, cloud.bottom() - 4.5), QPointF(x, cloud.bottom() - 2));
    painter.restore();
}

} // namespace

FileTableDelegate::FileTableDelegate(const FileTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

void FileTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Background and selection as the style draws them, without text or icon.
    opt.text.clear();
    opt.icon = QIcon();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int row = index.row();
    if (row < 0 || row >= m_model.items().size())
        return;
    const FileItem& item = m_model.items().at(row);
    const FileListColumn column = FileTableModel::columnAt(index.column());
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText)
                                 : m_foreground.value_or(option.palette.color(QPalette::Text));
    const QRect cell = option.rect.adjusted(inset, 0, -inset, 0);

    painter->save();
    painter->setFont(m_font);
    painter->setClipRect(option.rect);
    const QFontMetrics metrics(m_font);
    switch (column) {
    case FileListColumn::name: {
        if (m_rename.itemID && *m_rename.itemID == item.url())
            break; // the rename field covers the cell
        const QRect iconRect(cell.left(), cell.center().y() - 7, 16, 16);
        FileIcon::icon(item).paint(painter, iconRect);
        double trailing = cell.right();
        if (item.isCloudOnly()) {
            const QRectF badge(trailing - 16, cell.center().y() - 8, 16, 16);
            paintCloudBadge(*painter, badge, dimmed(text));
            trailing -= 20;
        }
        const QList<int> colours = item.coloredTagIndices();
        if (!colours.isEmpty()) {
            const double width = TagDotsView::width(colours, 10, m_font);
            TagDotsView::paint(*painter, trailing - width, cell.center().y() + 0.5, colours, 10,
                               option.palette);
            trailing -= width + 4;
        }
        const int left = cell.left() + 16 + 6;
        const QRect textRect(left, cell.top(), std::max(0, int(trailing) - left), cell.height());
        painter->setPen(text);
        if (!m_showsItemFolders) {
            painter->drawText(
                textRect, Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(item.displayName(), Qt::ElideMiddle, textRect.width()));
            break;
        }
        // The folder keeps its share of a narrow cell: the last folders of its path say most.
        const QString folder = FileTableCellText::folder(item);
        const qsizetype lastSlash = folder.lastIndexOf(u'/');
        const QString tail = lastSlash > 0 ? QStringLiteral("…") + folder.mid(lastSlash) : folder;
        // Rounded up: a text given exactly its rounded width may come out elided.
        const QFontMetricsF exact(m_font);
        const auto width = [&exact](const QString& text) {
            return int(std::ceil(exact.horizontalAdvance(text)));
        };
        const int gap = width(QStringLiteral("  "));
        const NameFolderSplit split = splitNameAndFolder(
            {textRect.width(), width(item.displayName()), gap, width(folder), width(tail)});
        const QString name = metrics.elidedText(item.displayName(), Qt::ElideMiddle, split.name);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        const int folderLeft = textRect.left() + metrics.horizontalAdvance(name) + gap;
        painter->setPen(dimmed(text));
        painter->drawText(QRect(folderLeft, cell.top(), split.folder, cell.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(folder, Qt::ElideLeft, split.folder));
        break;
    }
    case FileListColumn::tags:
        TagDotsView::paint(*painter, cell.left(), cell.center().y() + 0.5, item.tagColorIndices(),
                           12, option.palette);
        break;
    default: {
        const QString value = FileTableCellText::text(item, column);
        bool isMissing = false;
        switch (column) {
        case FileListColumn::size:
            isMissing = !item.size;
            break;
        case FileListColumn::kind:
            break;
        case FileListColumn::originalLocation:
            isMissing = !item.trashOriginalPath();
            break;
        default:
            isMissing = !item.date(column);
        }
        painter->setPen(isMissing ? dimmed(text) : text);
        const Qt::Alignment alignment =
            (column == FileListColumn::size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        painter->drawText(cell, alignment, metrics.elidedText(value, Qt::ElideRight, cell.width()));
    }
    }
    painter->restore();
}

QWidget* FileTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    const int row = index.row();
    if (row < 0 || row >= m_model.items().size()
        || m_rename.itemID != m_model.items().at(row).url())
        return nullptr;
    const FileItem& item = m_model.items().at(row);
    auto* editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(FileIcon::icon(item).pixmap(16, 16));
    layout->addWidget(icon);
    auto* field =
        new RenameTextField(m_rename.draft, !item.isDirectory,
                            {m_rename.onDraftChange, m_rename.onCommit, m_rename.onCancel});
    field->setFont(m_font);
    layout->addWidget(field, 1);
    editor->setFocusProxy(field);
    return editor;
}

void FileTableDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
