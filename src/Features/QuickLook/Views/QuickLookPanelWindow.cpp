#include "Features/QuickLook/Views/QuickLookPanelWindow.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/QuickLook/Views/QuickLookItemView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr QSize kPanelSize(640, 480);

} // namespace

QuickLookPanelWindow::QuickLookPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_title(new QLabel(this))
    , m_body(new QVBoxLayout)
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("quickLookToolbar"));
    m_previous = toolbar->addAction(SymbolIcon::icon(QStringLiteral("chevron.left")),
                                    L10n::text("quick_look.previous"), this, [this] { step(-1); });
    m_next = toolbar->addAction(SymbolIcon::icon(QStringLiteral("chevron.right")),
                                L10n::text("quick_look.next"), this, [this] { step(1); });
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_close = toolbar->addAction(SymbolIcon::icon(QStringLiteral("xmark")),
                                 L10n::text("quick_look.close"), this, [this] { dismiss(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(m_title);
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);
    resize(kPanelSize);
}

void QuickLookPanelWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Keys pressed in a preview (a text view or a PDF page takes the focus) still reach the
    // panel, whichever preview was built since.
    qApp->installEventFilter(this);
}

void QuickLookPanelWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
}

bool QuickLookPanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget*>(watched))
        && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void QuickLookPanelWindow::step(int offset)
{
    const int index = m_index + offset;
    if (index < 0 || index >= m_urls.size())
        return;
    m_index = index;
    showCurrent();
}

bool QuickLookPanelWindow::handleKey(const QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(1);
        return true;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        dismiss();
        return true;
    default:
        return false;
    }
}

void QuickLookPanelWindow::placeOver(QWidget* anchor)
{
    // Left to itself a window manager may put a parentless tool window anywhere (openbox put it
    // half off the screen): it opens centred over the window it was asked from, and stays above it.
    if (!anchor || anchor == this)
        return;
    // Its own frame is not known before it shows: the anchor's decorations stand in for it.
    QRect frame(QPoint(), size() + (anchor->frameGeometry().size() - anchor->size()));
    frame.moveCenter(anchor->frameGeometry().center());
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), room.left(),
                                  std::max(room.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(),
                                 std::max(room.top(), room.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
    winId();
    if (QWindow* window = windowHandle())
        window->setTransientParent(anchor->windowHandle());
}

void QuickLookPanelWindow::present(const QList<QUrl>& urls, int index, const void* source)
{
    if (urls.isEmpty())
        return;
    m_urls = urls;
    m_index = std::clamp(index, 0, int(urls.size()) - 1);
    m_source = source;
    showCurrent();
    if (!QWidget::isVisible())
        placeOver(QApplication::activeWindow());
    show();
    raise();
    activateWindow();
}

void QuickLookPanelWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void QuickLookPanelWindow::showCurrent()
{
    const QUrl& url = m_urls.at(m_index);
    const QString shown = FileNameBytes::displayedName(url);
    m_title->setText(shown);
    setWindowTitle(shown);
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index + 1 < m_urls.size());
    // The item left goes with its pending reads and its player; later, since the key that
    // stepped may still be on its way to one of its parts.
    if (m_item) {
        m_body->removeWidget(m_item);
        m_item->hide();
        m_item->deleteLater();
    }
    m_item = new QuickLookItemView(url, this);
    m_body->addWidget(m_item);
}
