/*
 * Ties the search field and the expression switch to the shared search state and shows what the
 * engine reports. An edit goes into the state; the state's change signal then brings the controls
 * in line, refreshes the marks and starts a search in the current folder. Engine signals take a
 * shorter path and just refresh the display. The help popup has a life of its own: it deletes
 * itself after closing, and its destroyed signal clears the pointer and starts the timer that
 * toggleRegexHelp consults.
 */
#include "Features/Search/Views/SearchBarView.h"

#include "Common/UI/ScreenPlacement.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Features/Search/ViewModels/SearchBarPresentation.h"
#include "Features/Search/Views/BusySpinner.h"
#include "Features/Search/Views/RegexHelpView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

// Builds a flat icon button; a null tooltipKey leaves it without a tooltip. It takes no focus, so
// a click on it leaves the keyboard with the text field.
QToolButton* symbolButton(const char* symbol, const char* tooltipKey, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
    button->setAutoRaise(true);
    if (tooltipKey)
        button->setToolTip(L10n::text(tooltipKey));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

SearchBarView::SearchBarView(PanelSearchState& state, const QUrl& currentFolder,
                             std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_currentFolder(currentFolder)
    , m_onClose(std::move(onClose))
{
    setFixedHeight(28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);

    auto* magnifier = new QLabel(this);
    magnifier->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass")).pixmap(14, 14));
    magnifier->setEnabled(false);
    row->addWidget(magnifier);

    // The field, like the switch below, gets its value before its signals are connected, so
    // building the row neither writes to the state nor starts a search.
    m_field = new QLineEdit(m_state.query(), this);
    m_field->setPlaceholderText(L10n::text("search.placeholder"));
    m_field->setFrame(false);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_invalidMark = new QLabel(this);
    m_invalidMark->setPixmap(
        SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(14, 14));
    m_invalidMark->setStyleSheet(QStringLiteral("color: orange;"));
    m_invalidMark->setToolTip(L10n::text("search.regex.invalid"));
    row->addWidget(m_invalidMark);

    m_regexToggle = new QToolButton(this);
    m_regexToggle->setText(QStringLiteral(".*"));
    m_regexToggle->setCheckable(true);
    m_regexToggle->setChecked(m_state.useRegex());
    m_regexToggle->setToolTip(L10n::text("search.regex.toggle.help"));
    m_regexToggle->setFocusPolicy(Qt::NoFocus);
    QFont toggleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    toggleFont.setPointSize(11);
    toggleFont.setBold(true);
    m_regexToggle->setFont(toggleFont);
    row->addWidget(m_regexToggle);

    m_helpButton = symbolButton("questionmark.circle", "search.regex.help.button", this);
    row->addWidget(m_helpButton);

    m_spinner = new BusySpinner(11, this);
    row->addWidget(m_spinner);

    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    TextStyle::apply(*m_count, TextStyle::Style::caption2, TextStyle::Level::secondary);
    // The font is read back after the style was applied, so that replacing the families keeps the
    // style's size.
    QFont countFont = m_count->font();
    countFont.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    m_count->setFont(countFont);
    row->addWidget(m_count);

    m_closeButton = symbolButton("xmark.circle.fill", nullptr, this);
    row->addWidget(m_closeButton);

    // Escape anywhere in the row (the field included) closes the search; with the expression
    // help open (a child of the row) it closes the help only.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (showRegexHelp())
            m_helpPopup->close();
        else
            m_onClose();
    });
    connect(m_closeButton, &QToolButton::clicked, this, [this] { m_onClose(); });
    connect(m_helpButton, &QToolButton::clicked, this, &SearchBarView::toggleRegexHelp);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.setQuery(text); });
    connect(m_regexToggle, &QToolButton::toggled, this,
            [this](bool on) { m_state.setUseRegex(on); });
    // After typing, the field already equals the state and is left alone, since setText would move
    // the cursor to the end. The text is written when the query was changed by code.
    connect(&m_state, &PanelSearchState::queryChanged, this, [this] {
        if (m_field->text() != m_state.query())
            m_field->setText(m_state.query());
        refreshFromEngine();
        runSearch();
    });
    connect(&m_state, &PanelSearchState::useRegexChanged, this, [this] {
        // Setting the value the button already has emits no toggled signal, so a click does not
        // come round a second time.
        m_regexToggle->setChecked(m_state.useRegex());
        refreshFromEngine();
        runSearch();
    });
    FileSearchService& engine = m_state.service();
    // The four signals share one slot because refreshFromEngine reads everything afresh and does
    // not depend on which one fired.
    for (auto signal :
         {&FileSearchService::resultsChanged, &FileSearchService::isSearchingChanged,
          &FileSearchService::resultCountChanged,
          &FileSearchService::regexInvalidChanged})
        connect(&engine, signal, this, &SearchBarView::refreshFromEngine);
    // An invalid timer means that no recent closing is on record, so the first click on the help
    // button opens the popup.
    m_helpClosed.invalidate();
    refreshFromEngine();
}

SearchBarView::~SearchBarView()
{
    // The help, open or closing, goes while the row is still whole: left to QWidget's destructor,
    // its destroyed signal would write into what is no longer a search row.
    delete m_helpPopup;
}

void SearchBarView::runSearch()
{
    m_state.runSearch(m_currentFolder);
}

// Copies the engine's present condition into the mark, the spinner and the count. It writes
// nothing back to the state, so signal handlers can call it without starting a search.
void SearchBarView::refreshFromEngine()
{
    const FileSearchService& engine = m_state.service();
    m_invalidMark->setVisible(SearchBarPresentation::showsInvalidMark(
        m_state.useRegex(), engine.regexInvalid(), m_state.query()));
    m_spinner->setVisible(engine.isSearching());
    m_count->setText(
        SearchBarPresentation::resultCountText(engine.results().size(), engine.resultCount()));
}

QWidget* SearchBarView::regexHelpPopup() const
{
    return m_helpPopup;
}

bool SearchBarView::showRegexHelp() const
{
    // The pointer alone is not enough: a closed popup stays allocated until its queued deletion
    // runs, and counts as closed meanwhile.
    return m_helpPopup && m_helpPopup->isVisible();
}

void SearchBarView::toggleRegexHelp()
{
    if (showRegexHelp()) {
        m_helpPopup->close();
        return;
    }
    // The click that dismissed the popup by landing on this button closes it, as a second click.
    if (m_helpClosed.isValid() && m_helpClosed.elapsed() < 250) {
        // The record is used up by the click it swallows. If the popup was destroyed 100 ms ago,
        // this click is ignored, and the next one opens the help even within the 250 ms.
        m_helpClosed.invalidate();
        return;
    }
    // A closed help whose deletion is still queued: its end must not clear the new one.
    if (m_helpPopup) {
        m_helpPopup->disconnect(this);
        m_helpPopup->deleteLater();
    }
    m_helpPopup = new QFrame(this, Qt::Popup);
    // Closing hides the popup at once but deletes it later from the event loop; the destroyed
    // handler below runs at that point.
    m_helpPopup->setAttribute(Qt::WA_DeleteOnClose);
    m_helpPopup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_helpPopup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RegexHelpView(m_helpPopup));
    connect(m_helpPopup, &QObject::destroyed, this, [this] {
        m_helpPopup = nullptr;
        m_helpClosed.start();
    });
    // The popup needs its final size now, because its width is used to centre it under the button:
    // with the button's centre at x = 500 and a popup 360 wide, the left edge goes to 320.
    m_helpPopup->adjustSize();
    const QPoint below =
        m_helpButton->mapToGlobal(QPoint(m_helpButton->width() / 2, m_helpButton->height()));
    ScreenPlacement::showPopup(
        *m_helpPopup, QPoint(below.x() - m_helpPopup->width() / 2, below.y()), m_helpButton);
}

void SearchBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the row is shown the field takes the focus, so the user can type straight away.
    m_field->setFocus(Qt::OtherFocusReason);
}

bool SearchBarView::eventFilter(QObject* watched, QEvent* event)
{
    // Handles an Escape that reaches the field as a key press, with the same choice as the
    // shortcut. Returning true keeps the key from the field; other events pass through untouched.
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (showRegexHelp())
            m_helpPopup->close();
        else
            m_onClose();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
