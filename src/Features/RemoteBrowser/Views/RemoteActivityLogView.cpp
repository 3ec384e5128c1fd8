/*
 * Shows the activity log as a list that follows its change signal, under a grip that resizes it.
 * The grip's mouse events arrive through an event filter: a press notes the position, moves store
 * a new height and apply it, and the release ends the drag. The height lives in the user defaults
 * and is read back from there. The resize cursor is an application-wide override, so it must be
 * given back on leaving, hiding and destruction.
 */
#include "Features/RemoteBrowser/Views/RemoteActivityLogView.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Models/RemoteActivityLog.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FileViewerReveal.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kHeightKey = QStringLiteral("remoteActivityLogHeight");

struct LevelLook {
    const char* symbol;
    QColor colour;
};

LevelLook lookOf(RemoteActivityLog::Level level)
{
    using Level = RemoteActivityLog::Level;
    switch (level) {
    case Level::info:
        return {"info.circle", QColor(Qt::gray)};
    case Level::success:
        return {"checkmark.circle.fill", QColor(Qt::darkGreen)};
    case Level::warning:
        return {"exclamationmark.triangle", QColor(255, 149, 0)};
    case Level::error:
        return {"xmark.octagon.fill", QColor(Qt::red)};
    case Level::transfer:
        return {"arrow.left.arrow.right.circle", QColor(Qt::blue)};
    }
    // Reached only by a value outside the cases above, as each of them returns.
    return {"info.circle", QColor(Qt::gray)};
}

// The grip: a capsule in the middle of the handle's strip.
class Grip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.35);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        // Centred in the strip: at 300 wide and 10 high the capsule starts at x 132, y 3.5.
        const QRectF capsule((width() - 36) / 2.0, (height() - 3) / 2.0, 36, 3);
        painter.drawRoundedRect(capsule, 1.5, 1.5);
    }
};

} // namespace

RemoteActivityLogView::RemoteActivityLogView(RemoteActivityLog* log, UserDefaults& defaults,
                                             QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_defaults(defaults)
    , m_handle(new Grip)
    , m_list(new QListWidget)
    , m_reveal(new QToolButton(m_list))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle->setFixedHeight(10);
    m_handle->setMouseTracking(true);
    // Hover events come on top of plain Enter and Leave, so one arrival can be reported twice;
    // pushCursor() and popCursor() allow for that.
    m_handle->setAttribute(Qt::WA_Hover);
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);

    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    QFont font = m_list->font();
    font.setPointSize(11);
    m_list->setFont(font);
    column->addWidget(m_list);

    // The button is a child of the list and not in the column, so it lies over the rows and takes
    // no layout space.
    m_reveal->setIcon(SymbolIcon::icon(QStringLiteral("doc.text.magnifyingglass")));
    m_reveal->setAutoRaise(true);
    m_reveal->setToolTip(L10n::text("remote.activity.log.reveal"));
    connect(m_reveal, &QToolButton::clicked, this, &RemoteActivityLogView::revealLogFolder);

    if (m_log)
        connect(m_log, &RemoteActivityLog::entriesChanged, this, &RemoteActivityLogView::reload);
    applyHeight();
    reload();
}

RemoteActivityLogView::~RemoteActivityLogView()
{
    popCursor();
}

// Moving up is a negative translation and makes the pane taller: 130 with -50 gives 180, while 130
// with 200 would be -70 and is raised to 22.
double RemoteActivityLogView::draggedHeight(double startHeight, double translation)
{
    return std::clamp(startHeight - translation, kMinHeight, kMaxHeight);
}

double RemoteActivityLogView::storedHeight() const
{
    return m_defaults.number(kHeightKey, kDefaultHeight);
}

void RemoteActivityLogView::applyHeight()
{
    m_list->setFixedHeight(int(storedHeight()));
    m_reveal->move(m_list->width() - m_reveal->sizeHint().width() - 6, 2);
}

void RemoteActivityLogView::reload()
{
    if (!m_log || m_log->entries().isEmpty()) {
        m_list->clear();
        // This row carries no UserRole data, which is how a later reload tells it from an entry's
        // row.
        auto* empty = new QListWidgetItem(L10n::text("remote.activity.empty"), m_list);
        QFont font = m_list->font();
        font.setPointSize(10);
        empty->setFont(font);
        empty->setForeground(palette().color(QPalette::PlaceholderText));
        return;
    }
    // A batch writes lines many times a second: only the rows of new entries are made, and those
    // of entries the log let go are dropped, never the whole list again.
    const QList<RemoteActivityLog::Entry>& entries = m_log->entries();
    // Index of the first entry without a row, searched from the end because new entries are few.
    // With rows A B C and entries B C D, the search stops at C with next = 2, so only D is added.
    // If the last row's entry is gone, or the placeholder is showing, next is 0 and the list is
    // rebuilt.
    qsizetype next = 0;
    if (const QListWidgetItem* last = m_list->count() ? m_list->item(m_list->count() - 1) : nullptr;
        last && last->data(Qt::UserRole).isValid()) {
        const QUuid lastID = last->data(Qt::UserRole).toUuid();
        next = entries.size();
        while (next > 0 && entries[next - 1].id != lastID)
            --next;
    }
    if (next == 0)
        m_list->clear();
    for (qsizetype index = next; index < entries.size(); ++index)
        addRow(entries[index]);
    // Rows beyond the entry count belong to the oldest entries: in the example above, A goes.
    // takeItem() hands over ownership, so the row is deleted here.
    while (m_list->count() > entries.size())
        delete m_list->takeItem(0);
    // The newest line is always in view.
    m_list->scrollToBottom();
    m_reveal->raise();
}

void RemoteActivityLogView::addRow(const RemoteActivityLog::Entry& entry)
{
    auto* item =
        new QListWidgetItem(entry.timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss"))
                                + QStringLiteral("  ") + entry.message,
                            m_list);
    item->setIcon(iconOf(entry.level));
    item->setData(Qt::UserRole, entry.id);
    item->setSizeHint(QSize(0, 18));
    item->setToolTip(entry.message);
}

QIcon RemoteActivityLogView::iconOf(RemoteActivityLog::Level level)
{
    // The style reads the picture from its file each time it is asked.
    auto known = m_levelIcons.constFind(level);
    if (known == m_levelIcons.cend())
        known =
            m_levelIcons.insert(level, SymbolIcon::icon(QString::fromLatin1(lookOf(level).symbol)));
    return *known;
}

bool RemoteActivityLogView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        pushCursor();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        // During a drag the pointer may leave the thin strip, and the cursor must keep its shape.
        if (!m_dragStartHeight)
            popCursor();
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragStartY = mouse->globalPosition().y();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        // Measured in global coordinates because the grip itself moves as the list is resized, and
        // from the press rather than the last move, so clamping at a limit adds up no error.
        const double translation = mouse->globalPosition().y() - m_dragStartY;
        // Until the pointer has moved by at least 1, a press is no drag and stores no height.
        if (!m_dragStartHeight && std::abs(translation) < 1)
            break;
        if (!m_dragStartHeight)
            m_dragStartHeight = storedHeight();
        // Stored before applyHeight(), which reads the height back from the defaults.
        m_defaults.set(kHeightKey, draggedHeight(*m_dragStartHeight, translation));
        applyHeight();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragStartHeight.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The pane can be hidden while the pointer is on the grip, so the cursor is not left to a leave
// event.
void RemoteActivityLogView::hideEvent(QHideEvent* event)
{
    popCursor();
    QWidget::hideEvent(event);
}

void RemoteActivityLogView::pushCursor()
{
    // Qt stacks override cursors; the flag keeps this view to one entry, so one restore undoes it.
    if (m_didPushResizeCursor)
        return;
    QGuiApplication::setOverrideCursor(Qt::SizeVerCursor);
    m_didPushResizeCursor = true;
}

void RemoteActivityLogView::popCursor()
{
    // Restoring without a push of our own would take away a cursor set elsewhere in the
    // application.
    if (!m_didPushResizeCursor)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_didPushResizeCursor = false;
}

void RemoteActivityLogView::revealLogFolder()
{
    const QString folder = AppFolders::logs();
    if (folder.isEmpty())
        return;
    // Before anything has been logged the folder may not exist yet, so it is made first.
    QDir().mkpath(folder);
    FileViewerReveal::reveal({QUrl::fromLocalFile(folder)});
}
