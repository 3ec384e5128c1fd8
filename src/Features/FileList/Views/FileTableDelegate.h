#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStyledItemDelegate>

#include <QUrl>

#include <functional>
#include <optional>

class FileTableModel;

// Draws the file table's cells in one font and one foreground colour: the name cell with its
// icon, the name cut in the middle, tag dots and the cloud badge at the trailing end; sizes right
// aligned; "--" dimmed; the tags column as dots. The name cell of the item being renamed gets
// the inline rename field as its editor.
class FileTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FileTableDelegate(const FileTableModel& model, QObject* parent = nullptr);

    void setCellFont(const QFont& font) { m_font = font; }
    const QFont& cellFont() const { return m_font; }
    void setForeground(std::optional<QColor> color) { m_foreground = color; }
    // Whether each name is followed, dimmed, by the folder the item lies in (search results),
    // the two sharing a narrow cell as NameFolderSplit says.
    void setShowsItemFolders(bool shows) { m_showsItemFolders = shows; }

    // The inline rename the owner has open: the item, its draft, and what the field reports.
    struct Rename {
        std::optional<QUrl> itemID;
        QString draft;
        std::function<void(const QString&)> onDraftChange;
        std::function<void()> onCommit;
        std::function<void()> onCancel;
    };
    void setRename(Rename rename) { m_rename = std::move(rename); }
    const Rename& rename() const { return m_rename; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    // The cell text starts this far into the name cell (4 inset, 16 icon, 6 gap).
    static constexpr int nameTextOffset = 26;

private:
    const FileTableModel& m_model;
    QFont m_font;
    std::optional<QColor> m_foreground;
    bool m_showsItemFolders = false;
    Rename m_rename;
};
