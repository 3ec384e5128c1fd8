/*
 * Builds a centred prompt and passes both of its triggers, the button and the key shortcut, to the
 * manager's requestAccess(); the view itself neither opens a dialog nor learns the outcome.
 * installDialogs() hands the manager two closures, one that picks a folder and one that shows a
 * message, so the manager can talk to the user without holding any widget code.
 */
#include "Features/Sidebar/Views/HomeAccessGrantView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/HomeAccessManager.h"
#include "Domain/Support/Localization.h"
#include "Features/FileChooser/Views/FileChooser.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

HomeAccessGrantView::HomeAccessGrantView(HomeAccessManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("homeAccessGrant"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // group vertically centred.
    layout->addStretch(1);

    // The symbol's picture comes with the first show: every window builds this prompt, few show
    // it, and the theme's picture is large to decode. Its place is kept at the picture's size.
    m_symbol = new QLabel(this);
    m_symbol->setMinimumSize(56, 56);
    m_symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_symbol);

    auto* title = new QLabel(L10n::text("home_access.grant.title"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    // Scaled from the inherited size, so the title follows the application font: 10 pt becomes 14
    // pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* message = new QLabel(L10n::text("home_access.grant.message"), this);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setMaximumWidth(420);
    message->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(message, 0, Qt::AlignHCenter);

    m_button = new QPushButton(L10n::text("home_access.grant.button"), this);
    m_button->setDefault(true);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_button, &QPushButton::clicked, this, [this] { m_manager.requestAccess(); });
    // A QShortcut answers window-wide by default, so the keys work without the button having the
    // focus.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(shortcut, &QShortcut::activated, this, [this] { m_manager.requestAccess(); });
}

void HomeAccessGrantView::showEvent(QShowEvent* event)
{
    // A null pixmap means no picture has been set yet, so later shows skip the decoding.
    if (m_symbol->pixmap().isNull())
        m_symbol->setPixmap(
            SymbolIcon::icon(QStringLiteral("folder.badge.person.crop")).pixmap(56, 56));
    QWidget::showEvent(event);
}

void HomeAccessGrantView::installDialogs(HomeAccessManager& manager, QWidget* window)
{
    // The manager may keep the closures longer than the window lives. The QPointer then turns null
    // and the dialogs open without a parent instead of using a dead one.
    QPointer<QWidget> parent(window);
    manager.setPrompts(
        [parent](const QUrl& start) -> std::optional<QUrl> {
            FileChooserRequest request;
            request.pick = FileChooserRequest::Pick::folder;
            request.prompt = L10n::text("home_access.panel.prompt");
            request.title = L10n::text("home_access.panel.message");
            request.startFolder = start;
            return FileChooser::chooseOne(parent, request);
        },
        [parent](const QString& title, const QString& message) {
            QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::Ok, parent);
            box.setTextFormat(Qt::PlainText);
            // Blocks in a nested event loop until the box is closed, which is why the box can live
            // on the stack.
            box.exec();
        });
}
