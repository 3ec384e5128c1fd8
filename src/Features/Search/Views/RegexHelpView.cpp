/*
 * Builds a fixed-width help column from top to bottom: title, introduction, a grid of patterns
 * beside their descriptions, and a closing note. makeExamples supplies the rows before the
 * constructor body runs, because the grid needs the patterns twice: first to measure a common
 * column width, then to fill the rows. The texts are set once, so a later language change does not
 * reach an existing view.
 */
#include "Features/Search/Views/RegexHelpView.h"

#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Fixing the format to plain text keeps a label from treating text that looks like markup as HTML,
// which QLabel's automatic detection could do.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QList<RegexHelpView::Example> RegexHelpView::makeExamples()
{
    // The backslashes are doubled for the C++ literal alone: "\\d{4}" is shown as \d{4}.
    const std::pair<const char*, const char*> rows[] = {
        {"report", "search.regex.ex.contains"},
        {"^IMG_", "search.regex.ex.prefix"},
        {"\\.pdf$", "search.regex.ex.suffix"},
        {"\\d{4}", "search.regex.ex.digits"},
        {"(jpg|png|gif)", "search.regex.ex.alternation"},
        {"draft.*final", "search.regex.ex.between"},
    };
    QList<Example> examples;
    for (const auto& [pattern, key] : rows)
        examples.append({QUuid::createUuid(), QString::fromLatin1(pattern), L10n::text(key)});
    return examples;
}

RegexHelpView::RegexHelpView(QWidget* parent)
    : QWidget(parent)
    , m_examples(makeExamples())
{
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* title = plainLabel(L10n::text("search.regex.help.title"), this);
    TextStyle::apply(*title, TextStyle::Style::headline);
    column->addWidget(title);

    auto* intro = plainLabel(L10n::text("search.regex.help.intro"), this);
    intro->setWordWrap(true);
    TextStyle::apply(*intro, TextStyle::Style::caption, TextStyle::Level::secondary);
    column->addWidget(intro);
    column->addWidget(divider(this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    QFont mono = TextStyle::font(TextStyle::Style::callout, font());
    // Just the families are replaced, so the size of the callout style stays.
    mono.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    // 96 points, or more where a monospaced font of the desktop's is wider: a pattern is
    // never cut ("(jpg|png|gif)").
    int patternWidth = 96;
    const QFontMetrics patternMetrics(mono);
    // The 2 * 6 is the label's side padding from the style sheet below and the last 2 is spare, so
    // change padding and sum together. A pattern 100 wide gives 114; one 80 wide gives 94 and
    // leaves the 96.
    for (const Example& example : m_examples)
        patternWidth =
            std::max(patternWidth, patternMetrics.horizontalAdvance(example.pattern) + 2 * 6 + 2);
    for (qsizetype row = 0; row < m_examples.size(); ++row) {
        auto* pattern = plainLabel(m_examples.at(row).pattern, this);
        pattern->setObjectName(QStringLiteral("regexHelpPattern"));
        pattern->setFont(mono);
        pattern->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        pattern->setFixedWidth(patternWidth);
        pattern->setStyleSheet(QStringLiteral("QLabel { padding: 2px 6px; border-radius: 4px; "
                                              "background: palette(midlight); }"));
        auto* description = plainLabel(m_examples.at(row).desc, this);
        description->setWordWrap(true);
        TextStyle::apply(*description, TextStyle::Style::caption);
        grid->addWidget(pattern, int(row), 0, Qt::AlignLeft | Qt::AlignBaseline);
        grid->addWidget(description, int(row), 1, Qt::AlignBaseline);
    }
    // The descriptions take what is left: 360 less margins of 32, a pattern column of 96 and a gap
    // of 10 leaves 222.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addWidget(divider(this));

    auto* note = plainLabel(L10n::text("search.regex.help.note"), this);
    note->setWordWrap(true);
    TextStyle::apply(*note, TextStyle::Style::caption2, TextStyle::Level::tertiary);
    column->addWidget(note);
}
