/*
 * Builds a small dialog that edits a name and an icon symbol as a draft and writes them to a
 * BookmarkFolder only on save. The constructor lays out the preview, name field, symbol grid and
 * buttons. A cell press goes through chooseSymbol(), which changes the draft and has
 * refreshSymbols() bring the preview and the cells in line with it. save() reads the draft back,
 * stores it through the folder's ModelContext and closes the dialog.
 */
#include "Features/Deck/Views/FolderEditSheet.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Cells per row. The 37 symbols fill rows 0 to 3, and the last one stands alone in row 4.
constexpr int kColumns = 9;

} // namespace

const QStringList& FolderEditSheet::availableSymbols()
{
    // Built on the first call and shared by every sheet, which is why a reference can be returned.
    static const QStringList symbols{
        "folder.fill",
        "folder",
        "doc.fill",
        "doc.text.fill",
        "music.note",
        "photo",
        "film.fill",
        "tv",
        "star.fill",
        "heart.fill",
        "bookmark.fill",
        "tag.fill",
        "gear",
        "hammer.fill",
        "wrench.and.screwdriver.fill",
        "briefcase.fill",
        "books.vertical.fill",
        "graduationcap.fill",
        "paperplane.fill",
        "envelope.fill",
        "phone.fill",
        "terminal.fill",
        "chevron.left.forwardslash.chevron.right",
        "paintbrush.fill",
        "scissors",
        "paperclip",
        "magnifyingglass",
        "archivebox.fill",
        "tray.fill",
        "house.fill",
        "building.2.fill",
        "globe",
        "leaf.fill",
        "flag.fill",
        "lock.fill",
        "cart.fill",
        "creditcard.fill",
    };
    return symbols;
}

FolderEditSheet::FolderEditSheet(BookmarkFolder& folder, QWidget* parent)
    : QDialog(parent)
    , m_folder(&folder)
    , m_draftSymbol(folder.iconSymbol())
    , m_preview(new QLabel(this))
    , m_nameField(new QLineEdit(folder.name(), this))
    , m_saveButton(new QPushButton(L10n::text("folder_edit.save"), this))
{
    // Modality takes effect when a window is shown, so it is set here, ahead of that.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto* title = new QLabel(L10n::text("folder_edit.title"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    m_preview->setFixedSize(36, 36);
    m_preview->setAlignment(Qt::AlignCenter);
    nameRow->addWidget(m_preview);
    m_nameField->setPlaceholderText(L10n::text("folder_edit.name_placeholder"));
    nameRow->addWidget(m_nameField);
    layout->addLayout(nameRow);

    auto* caption = new QLabel(L10n::text("folder_edit.icon_label"), this);
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(caption);

    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(0, 2, 0, 2);
    for (const QString& symbol : availableSymbols()) {
        auto* cell = new QToolButton(grid);
        cell->setIcon(SymbolIcon::icon(symbol));
        cell->setIconSize(QSize(18, 18));
        cell->setFixedSize(36, 36);
        cell->setCheckable(true);
        cell->setAutoRaise(true);
        cell->setToolTip(symbol);
        // refreshSymbols() reads this property to tell which cell stands for the draft symbol.
        cell->setProperty("symbol", symbol);
        connect(cell, &QToolButton::clicked, this, [this, symbol] { chooseSymbol(symbol); });
        // The count before the append is the new cell's index: the tenth symbol has index 9 and
        // lands in row 1, column 0. Appending first would shift every cell by one.
        gridLayout->addWidget(cell, int(m_cells.size()) / kColumns, int(m_cells.size()) % kColumns);
        m_cells.append(cell);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);
    // Five rows need 5 * 36 + 4 * 6 + 4 = 208 pixels, more than this height, so the grid scrolls.
    scroll->setFixedHeight(180);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(L10n::text("common.cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Lets Enter in the name field press Save.
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &FolderEditSheet::save);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    connect(m_nameField, &QLineEdit::textChanged, this,
            [this] { m_saveButton->setEnabled(!draftName().isEmpty()); });
    // The field got its text before the connection above existed, so the first state has to be set
    // by hand.
    m_saveButton->setEnabled(!draftName().isEmpty());
    refreshSymbols();
    // Runs once the event loop turns, after the constructor is done; the field as context drops
    // the call if the sheet is gone by then.
    QTimer::singleShot(0, m_nameField, qOverload<>(&QWidget::setFocus));
}

QString FolderEditSheet::draftName() const
{
    return m_nameField->text().trimmed();
}

void FolderEditSheet::chooseSymbol(const QString& symbol)
{
    m_draftSymbol = symbol;
    refreshSymbols();
}

// The draft symbol decides every cell's state. A press toggles a checkable cell before its handler
// runs, so pressing the chosen cell again would uncheck it if this did not check it anew. A draft
// symbol that is not among those offered leaves all cells unchecked, and saving keeps it.
void FolderEditSheet::refreshSymbols()
{
    m_preview->setPixmap(SymbolIcon::icon(m_draftSymbol).pixmap(24, 24));
    for (QToolButton* cell : std::as_const(m_cells))
        cell->setChecked(cell->property("symbol").toString() == m_draftSymbol);
}

void FolderEditSheet::save()
{
    const QString name = draftName();
    // save() can be called without the button, so the empty name is refused here too, and the
    // sheet stays open.
    if (name.isEmpty())
        return;
    // Null once the group has been deleted while the sheet was open; the sheet then just closes.
    if (m_folder) {
        m_folder->setName(name);
        m_folder->setIconSymbol(m_draftSymbol);
        // Both values are set before this, so one save covers them. A group without a context
        // keeps the new values in memory only.
        if (ModelContext* context = m_folder->modelContext()) {
            try {
                context->save();
            } catch (const AppError& error) {
                AppLog::error(LogCategory::general, QStringLiteral("FolderEditSheet save failed: ")
                                                        + error.description());
            }
        }
    }
    accept();
}
