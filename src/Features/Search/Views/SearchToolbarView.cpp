/*
 * Offers the search filters as controls over the shared search state. A user's edit calls a setter
 * on the state; the state's change signal then runs refresh, which copies the values back into the
 * controls, and starts a search in the current folder. A query change refreshes without searching,
 * as it matters here just for the save button. Since refresh writes to the same controls the user
 * edits, the connections use signals that ignore changes by code, or refresh blocks them.
 */
#include "Features/Search/Views/SearchToolbarView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"
#include "Features/Search/ViewModels/PanelSearchState.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// There is no default label, so a compiler can warn when a filter is added without a key; the
// final return covers values outside the enumeration.
const char* dateFilterKey(SearchDateFilter filter)
{
    switch (filter) {
    case SearchDateFilter::any:
        return "search.date.any";
    case SearchDateFilter::today:
        return "search.date.today";
    case SearchDateFilter::week:
        return "search.date.week";
    case SearchDateFilter::month:
        return "search.date.month";
    case SearchDateFilter::range:
        return "search.date.range";
    case SearchDateFilter::onDate:
        return "search.date.on_date";
    }
    return "";
}

// Adds a title and an empty combo box to the row and returns the box for the caller to fill. The
// box sizes itself to its contents, up to maxWidth.
QComboBox* picker(const char* titleKey, int maxWidth, QHBoxLayout* row, QWidget* parent)
{
    auto* title = new QLabel(L10n::text(titleKey), parent);
    title->setTextFormat(Qt::PlainText);
    row->addWidget(title);
    auto* combo = new QComboBox(parent);
    combo->setMaximumWidth(maxWidth);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(combo);
    return combo;
}

QDateEdit* dateField(QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setCalendarPopup(true);
    return field;
}

// The day chosen in a field, at the time of day the state held.
QDateTime withDay(const QDateTime& held, QDate day)
{
    // Only the day changes: 14:30 on the 5th with the 9th chosen becomes 14:30 on the 9th, in the
    // same time zone.
    return QDateTime(day, held.time(), held.timeZone());
}

} // namespace

SearchToolbarView::SearchToolbarView(PanelSearchState& state, const QUrl& currentFolder,
                                     std::function<void()> onSaveSmartFolder, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_currentFolder(currentFolder)
    , m_onSaveSmartFolder(std::move(onSaveSmartFolder))
{
    setAutoFillBackground(true);
    QPalette background = palette();
    // The automatic fill paints with the Window role, so that role is given the Base colour for
    // this widget.
    background.setColor(QPalette::Window, palette().color(QPalette::Base));
    setPalette(background);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(12);

    m_scope = picker("search.scope", 150, row, this);
    // The item's index is used as an index into PanelSearchScopes::allCases(), so these two
    // entries must keep the order of that list.
    m_scope->addItem(L10n::text("search.scope.current"));
    m_scope->addItem(L10n::text("search.scope.all_mac"));

    m_fileType = picker("search.file_type", 150, row, this);
    // Filling from allCases() makes an item's index equal to its position in the list, which the
    // handler and refresh both rely on. The date picker works the same way.
    for (SearchKindFilter type : SearchKindFilters::allCases())
        m_fileType->addItem(L10n::text(localizationKey(type)));

    m_extension = new QLineEdit(this);
    m_extension->setPlaceholderText(L10n::text("search.file_type.extension_placeholder"));
    m_extension->setFixedWidth(90);
    row->addWidget(m_extension);

    m_date = picker("search.date", 130, row, this);
    for (SearchDateFilter filter : SearchDateFilters::allCases())
        m_date->addItem(L10n::text(dateFilterKey(filter)));

    m_rangeStart = dateField(this);
    row->addWidget(m_rangeStart);
    m_rangeSeparator = new QLabel(QStringLiteral("~"), this);
    TextStyle::apply(*m_rangeSeparator, TextStyle::Style::body, TextStyle::Level::secondary);
    row->addWidget(m_rangeSeparator);
    m_rangeEnd = dateField(this);
    row->addWidget(m_rangeEnd);
    m_day = dateField(this);
    row->addWidget(m_day);

    row->addStretch(1);
    m_save = new QToolButton(this);
    m_save->setText(L10n::text("search.save_smart_folder"));
    m_save->setToolTip(m_save->text());
    m_save->setIcon(SymbolIcon::icon(QStringLiteral("plus.square.on.square")));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(m_save);

    // The user's edits go to the state; the state's changes (from anyone) refresh the controls
    // and run the search.
    connect(m_scope, &QComboBox::activated, this,
            [this](int index) { m_state.setScope(PanelSearchScopes::allCases().value(index)); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so refresh
    // does not set it off.
    connect(m_fileType, &QComboBox::activated, this, [this](int index) {
        m_state.setFileType(SearchKindFilters::allCases().value(index));
    });
    // textEdited, unlike textChanged, stays silent when refresh calls setText.
    connect(m_extension, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.setFileTypeExtension(text); });
    connect(m_date, &QComboBox::activated, this, [this](int index) {
        m_state.setDateFilter(SearchDateFilters::allCases().value(index));
    });
    // dateChanged also fires when code sets the date, which is why refresh has to block the three
    // date fields.
    connect(m_rangeStart, &QDateEdit::dateChanged, this, [this](QDate day) {
        m_state.setDateRangeStart(withDay(m_state.dateRangeStart(), day));
    });
    connect(m_rangeEnd, &QDateEdit::dateChanged, this,
            [this](QDate day) { m_state.setDateRangeEnd(withDay(m_state.dateRangeEnd(), day)); });
    connect(m_day, &QDateEdit::dateChanged, this,
            [this](QDate day) { m_state.setDateOnDay(withDay(m_state.dateOnDay(), day)); });
    connect(m_save, &QToolButton::clicked, this, [this] { m_onSaveSmartFolder(); });

    for (auto signal :
         {&PanelSearchState::scopeChanged, &PanelSearchState::fileTypeChanged,
          &PanelSearchState::fileTypeExtensionChanged, &PanelSearchState::dateFilterChanged,
          &PanelSearchState::dateRangeStartChanged, &PanelSearchState::dateRangeEndChanged,
          &PanelSearchState::dateOnDayChanged}) {
        // The controls are brought up to date before the search starts, whether the change came
        // from this toolbar or from elsewhere.
        connect(&m_state, signal, this, [this] {
            refresh();
            runSearch();
        });
    }
    // The query decides whether there is anything to save.
    connect(&m_state, &PanelSearchState::queryChanged, this, &SearchToolbarView::refresh);
    // Fills the controls for the first time; no search is started by building the toolbar.
    refresh();
}

void SearchToolbarView::runSearch()
{
    m_state.runSearch(m_currentFolder);
}

void SearchToolbarView::refresh()
{
    // The blockers last until the function returns. Without them, each setDate that changes a day
    // would emit dateChanged and write back into the state from the middle of a refresh.
    const QSignalBlocker blockStart(m_rangeStart);
    const QSignalBlocker blockEnd(m_rangeEnd);
    const QSignalBlocker blockDay(m_day);
    m_scope->setCurrentIndex(int(PanelSearchScopes::allCases().indexOf(m_state.scope())));
    m_fileType->setCurrentIndex(
        int(SearchKindFilters::allCases().indexOf(m_state.fileType())));
    // While the user types, the texts already match; writing the text again would move the cursor
    // to the end.
    if (m_extension->text() != m_state.fileTypeExtension())
        m_extension->setText(m_state.fileTypeExtension());
    m_date->setCurrentIndex(int(SearchDateFilters::allCases().indexOf(m_state.dateFilter())));
    // The fields take the day alone; the time of day stays in the state, where withDay picks it up
    // again.
    m_rangeStart->setDate(m_state.dateRangeStart().date());
    m_rangeEnd->setDate(m_state.dateRangeEnd().date());
    m_day->setDate(m_state.dateOnDay().date());

    // Extra inputs appear just for the choice that uses them: the extension field for a file
    // extension, two dates for a range, one for a single day.
    m_extension->setVisible(m_state.fileType() == SearchKindFilter::fileExtension);
    const bool range = m_state.dateFilter() == SearchDateFilter::range;
    m_rangeStart->setVisible(range);
    m_rangeSeparator->setVisible(range);
    m_rangeEnd->setVisible(range);
    m_day->setVisible(m_state.dateFilter() == SearchDateFilter::onDate);
    m_save->setEnabled(m_state.hasActiveCriteria());
    // Must follow the visibility changes above, because the width needed depends on which widgets
    // are hidden.
    fitSaveButton();
}

void SearchToolbarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSaveButton();
}

// Chooses between text with icon and icon alone for the save button, by adding up the width that
// the row would need with the text and comparing it with the toolbar's own width.
void SearchToolbarView::fitSaveButton()
{
    // The text is restored before measuring; otherwise an icon-only button would report its small
    // width and the row would seem to fit.
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* row = static_cast<QHBoxLayout*>(layout());
    int needed = row->contentsMargins().left() + row->contentsMargins().right();
    int shown = 0;
    for (int index = 0; index < row->count(); ++index) {
        const QWidget* widget = row->itemAt(index)->widget();
        // The stretch has no widget and is skipped. isHidden is true for widgets hidden
        // explicitly, so the sum is also right before the toolbar itself is shown.
        if (!widget || widget->isHidden())
            continue;
        needed += widget->sizeHint().width();
        ++shown;
    }
    // Gaps lie between shown widgets, one fewer than their number. With no extra inputs, seven
    // widgets give 6 * 12 = 72, plus margins of 16; a date range makes it ten widgets and 108.
    needed += row->spacing() * std::max(0, shown - 1);
    if (width() < needed)
        m_save->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
