/*
 * Shows a folder's path as a row of chips that navigate on a click, take drops and spring open
 * under a resting drag. A change of folder, colours, expansion or font leads to rebuild(), which
 * discards the row and makes a new one from the components of the path. The chips report through
 * the actions given to the view and share one spring controller, so at most one folder is armed at
 * a time. Hovering over the toggle expands the bar, and the pointer leaving the view collapses it.
 */
#include "Features/PathBar/Views/PathBarView.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"
#include "Features/PathBar/ViewModels/SpringLoadController.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStorageInfo>
#include <QTimer>
#include <QToolButton>

namespace {

QString rootVolumeName()
{
    // The volume that holds the home folder gives the name; an empty name or a bare "/" is
    // replaced by the localised one.
    const QString name = QStorageInfo(PathBarView::homeURL().toLocalFile()).displayName();
    return name.isEmpty() || name == QStringLiteral("/") ? L10n::text("pathbar.root") : name;
}

// A folder chip: a flat button that takes drops into its folder and springs it open when a drag
// rests on it (never the chip of the folder shown).
class PathChip : public QToolButton {
public:
    PathChip(QUrl folder, QUrl shownFolder, DropController::Handlers handlers,
             SpringLoadController& springLoad, std::function<void(const QUrl&)> onFire,
             QWidget* parent)
        : QToolButton(parent)
        , m_folder(std::move(folder))
        , m_shownFolder(std::move(shownFolder))
        , m_handlers(std::move(handlers))
        , m_springLoad(springLoad)
        , m_onFire(std::move(onFire))
    {
        setAutoRaise(true);
        setAcceptDrops(true);
        // The whole path, since the chip's own text may be shortened.
        setToolTip(FileNameBytes::displayed(m_folder.toLocalFile()));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Ignoring the entry means that Qt sends this chip no moves and no drop for the drag, and
        // the spring stays unarmed.
        if (!DropController::carriesUsable(request(*event)))
            return event->ignore();
        m_springLoad.hover(m_folder, shownFolder(), m_onFire);
        DropController::answerEntry(*event, DropController::decide(request(*event)));
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The spring is left alone here: the timer armed on entry runs on while the drag moves
        // within the chip.
        DropController::answerMove(*event, DropController::decide(request(*event)));
    }
    // Leaving a chip ends a spring that fired, so the next chip arms again.
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        m_springLoad.hover(std::nullopt, shownFolder(), m_onFire);
    }
    void dropEvent(QDropEvent* event) override
    {
        // Stops a spring still running, so that the drop does not also open the folder.
        // leaveFolder() keeps the suppression, so it is cleared separately for the next drag.
        m_springLoad.leaveFolder();
        m_springLoad.setSuppressedUntilLeave(false);
        const DropDecision done =
            DropController::perform(request(*event), event->mimeData(), m_handlers);
        if (!done.accepted())
            return event->ignore();
        // The drag's source learns the action from the event, so it must be the one that was
        // carried out.
        event->setDropAction(done.action);
        event->accept();
    }

private:
    DropRequest request(const QDropEvent& event) const
    {
        return DropController::request(event, DropRequest::Target::localFolder, m_folder);
    }
    // Without a shown folder the chip's own folder takes its place, and as hover() never arms the
    // current folder, such a chip does not spring.
    QUrl shownFolder() const { return m_shownFolder.isEmpty() ? m_folder : m_shownFolder; }

    QUrl m_folder;
    QUrl m_shownFolder;
    DropController::Handlers m_handlers;
    SpringLoadController& m_springLoad;
    std::function<void(const QUrl&)> m_onFire;
};

// The collapsed bar's toggle: hovering it expands the bar, and so does a drag of files that rests
// on it as long as a spring takes; a drop on it is refused.
class CollapsedToggle : public QLabel {
public:
    CollapsedToggle(std::function<void()> expand, std::chrono::milliseconds restDelay,
                    QWidget* parent)
        : QLabel(QStringLiteral("»"), parent)
        , m_expand(std::move(expand))
    {
        setAcceptDrops(true);
        setToolTip(L10n::text("pathbar.collapse.help.hover"));
        m_rest.setSingleShot(true);
        m_rest.setInterval(restDelay);
        QObject::connect(&m_rest, &QTimer::timeout, this, [this] { m_expand(); });
    }

protected:
    void enterEvent(QEnterEvent*) override { m_expand(); }
    // The drag is taken, unlike the drop, so that its moves and its leaving arrive here.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!DropController::carriesUsable(
                DropController::request(*event, DropRequest::Target::localFolder, QUrl())))
            return event->ignore();
        m_rest.start();
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
    // Refuses the drop at every position; the rest timer runs on regardless.
    void dragMoveEvent(QDragMoveEvent* event) override { event->ignore(); }
    void dragLeaveEvent(QDragLeaveEvent*) override { m_rest.stop(); }
    void dropEvent(QDropEvent* event) override
    {
        m_rest.stop();
        event->ignore();
    }

private:
    std::function<void()> m_expand;
    // The toggle has no folder for the spring controller to arm, so it times the rest itself.
    QTimer m_rest;
};

} // namespace

PathBarView::PathBarView(Actions actions, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_defaults(defaults)
{
    setFixedHeight(28);
    // Must exist before the first rebuild(), which passes it to the folder chips and its delay to
    // the toggle.
    m_springLoad = new SpringLoadController(std::chrono::milliseconds(500), this);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(0);
    m_chipBackground = palette().color(QPalette::Button);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // These are the two settings chipFont() reads; other keys leave the chips as they are.
        if (key == Setting::pathBarFontSize.key || key == Setting::appFontFamily.key)
            rebuild();
    });
}

QUrl PathBarView::homeURL()
{
    return QUrl::fromLocalFile(AppFolders::realHome());
}

void PathBarView::setUrl(const std::optional<QUrl>& url)
{
    // Setting the same folder again keeps the existing chips, so one under the pointer or a drag
    // is not replaced for nothing.
    if (url == m_url)
        return;
    m_url = url;
    rebuild();
}

void PathBarView::setColors(const QColor& chipBackground, std::optional<QColor> chipForeground)
{
    m_chipBackground = chipBackground;
    m_chipForeground = chipForeground;
    rebuild();
}

void PathBarView::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    rebuild();
}

QFont PathBarView::chipFont() const
{
    return FileTableColumns::cellFont(UserSetting::text(Setting::appFontFamily, m_defaults),
                                      UserSetting::number(Setting::pathBarFontSize, m_defaults));
}

QStringList PathBarView::displayedNames() const
{
    QStringList names;
    for (QWidget* widget : m_chipWidgets) {
        // The toggle is a label, so the cast skips it. The texts are those on the buttons:
        // shortened, with "&" doubled, and empty for a home chip that has an icon.
        if (auto* button = qobject_cast<QToolButton*>(widget))
            names.append(button->text());
    }
    return names;
}

void PathBarView::rebuild()
{
    // Chips go later: a chip's own click may have led here.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, because deleteLater() keeps the old widgets alive until control is
            // back in the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller; the stretch is an item
        // without a widget.
        delete item;
    }
    m_chipWidgets.clear();
    // Null tells paintEvent() that there is no background to draw, which matters when the list
    // below is empty.
    m_chips = nullptr;
    m_components = PathBarComponents::components(m_url, m_expanded, homeURL(), rootVolumeName(),
                                                 SystemFolderURLs::knownCloudStorageProviders());
    if (m_components.isEmpty()) {
        update();
        return;
    }
    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    const auto measure = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    // 16 is the row's two side margins of 8, and 40 is kept for the up button: a width of 400
    // leaves 344 with the button and 384 without it.
    const double available = width() - 16 - (m_actions.onGoUp ? 40 : 0);
    const QHash<int, QString> shortened =
        m_expanded ? QHash<int, QString>()
                   : PathBarComponents::truncatedDisplayNames(m_components, available, measure);
    QPalette chipPalette = palette();
    if (m_chipForeground) {
        chipPalette.setColor(QPalette::ButtonText, *m_chipForeground);
        chipPalette.setColor(QPalette::WindowText, *m_chipForeground);
    }

    m_chips = new QWidget(this);
    auto* chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(1);
    const auto navigate = [this](const QUrl& url) {
        if (m_actions.onNavigate)
            m_actions.onNavigate(url);
    };
    const auto springOpen = [this](const QUrl& url) {
        if (m_actions.onSpringOpen)
            m_actions.onSpringOpen(url);
    };
    for (int i = 0; i < m_components.size(); ++i) {
        const PathBarComponents::Component& component = m_components.at(i);
        QWidget* chip = nullptr;
        if (component.kind == PathBarComponents::Component::Kind::collapsedToggle) {
            // The call comes from the toggle's own event handler and leads to rebuild(), which
            // replaces the toggle; the deferred deletion keeps it alive until the handler has
            // returned.
            chip =
                new CollapsedToggle([this] { setExpanded(true); }, m_springLoad->delay(), m_chips);
        } else {
            auto* button = new PathChip(component.url, m_url.value_or(QUrl()),
                                        {m_actions.onDropInto, {}, {}, m_actions.onDropError},
                                        *m_springLoad, springOpen, m_chips);
            if (component.kind == PathBarComponents::Component::Kind::home) {
                button->setIcon(QIcon::fromTheme(QStringLiteral("go-home")));
                // The icon theme may have no "go-home"; the character then keeps the chip from
                // being blank.
                if (button->icon().isNull())
                    button->setText(QStringLiteral("⌂"));
                button->setToolTip(L10n::text("pathbar.home.help") + QStringLiteral(" — ")
                                   + FileNameBytes::displayed(component.url.toLocalFile()));
            } else {
                QString name = shortened.value(i, component.name);
                // A single "&" in a button's text marks a shortcut letter and is not shown, so
                // "R&D" is set as "R&&D".
                button->setText(name.replace(u'&', QStringLiteral("&&")));
            }
            // The URL is captured by value, because `component` refers into m_components, which
            // the next rebuild() replaces.
            connect(button, &QToolButton::clicked, this,
                    [navigate, url = component.url] { navigate(url); });
            chip = button;
        }
        chip->setFont(font);
        chip->setPalette(chipPalette);
        chips->addWidget(chip);
        m_chipWidgets.append(chip);
        // No separator follows the last chip or the toggle, the rule by which
        // truncatedDisplayNames() reserves its width.
        if (i + 1 < m_components.size()
            && component.kind != PathBarComponents::Component::Kind::collapsedToggle) {
            auto* separator = new QLabel(QStringLiteral("›"), m_chips);
            separator->setFont(font);
            separator->setPalette(chipPalette);
            chips->addWidget(separator);
        }
    }
    m_row->addWidget(m_chips);
    m_row->addStretch(1);
    if (m_actions.onGoUp && m_url) {
        auto* up = new QToolButton(this);
        up->setAutoRaise(true);
        // By default a tool button shows only its icon and falls back to the text when the icon is
        // null, so the arrow appears when the theme has no "go-up".
        up->setText(QStringLiteral("↑"));
        up->setIcon(QIcon::fromTheme(QStringLiteral("go-up")));
        up->setToolTip(L10n::text("pathbar.go_up.help"));
        up->setFont(font);
        connect(up, &QToolButton::clicked, this, [this] { m_actions.onGoUp(); });
        m_row->addWidget(up);
    }
    update();
}

void PathBarView::leaveEvent(QEvent*)
{
    setExpanded(false);
}

void PathBarView::resizeEvent(QResizeEvent*)
{
    // Names are shortened only while collapsed, so an expanded row does not depend on the width.
    if (!m_expanded)
        rebuild();
}

void PathBarView::paintEvent(QPaintEvent*)
{
    if (!m_chips)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_chipBackground);
    // geometry() is in this view's coordinates, and children paint after their parent, so the
    // background lies beneath the chips. It reaches 4 beyond them at either side and stays 2
    // within them above and below.
    painter.drawRoundedRect(QRectF(m_chips->geometry()).adjusted(-4, 2, 4, -2), 8, 8);
}
