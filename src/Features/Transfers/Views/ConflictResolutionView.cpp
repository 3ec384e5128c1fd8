/*
 * Lays out the question with its warning icon, an optional checkbox and three buttons, and passes
 * the choice to a handler. The checkbox only updates a flag. Each button goes through the same
 * answer method, which joins its policy with that flag at the moment of the press. Closing
 * whatever surrounds the view is left to the handler.
 */
#include "Features/Transfers/Views/ConflictResolutionView.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ConflictResolutionView::ConflictResolutionView(const QUrl& conflictingURL, bool showApplyToAll,
                                               ResolveHandler onResolve, QWidget* parent)
    : QWidget(parent)
    , m_onResolve(std::move(onResolve))
{
    setFixedWidth(460);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(20, 20, 20, 20);
    rows->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* symbol = new QLabel;
    symbol->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(28, 28));
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(L10n::text("conflict.title"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto* message = new QLabel(
        L10n::format(QStringLiteral("conflict.message %@"), {displayName(conflictingURL)}));
    // The file name is outside text: never read as markup.
    title->setTextFormat(Qt::PlainText);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(title);
    texts->addWidget(message);
    header->addLayout(texts, 1);
    rows->addLayout(header);

    // Without the checkbox the flag keeps its initial false, so the answer covers this one
    // conflict only.
    if (showApplyToAll) {
        auto* toggle = new QCheckBox(L10n::text("conflict.apply_to_all"));
        connect(toggle, &QCheckBox::toggled, this, [this](bool on) { m_applyToAll = on; });
        rows->addWidget(toggle);
    }

    auto* buttons = new QHBoxLayout;
    auto* replace = new QPushButton(L10n::text("conflict.replace"));
    auto* skip = new QPushButton(L10n::text("conflict.skip"));
    m_keepBoth = new QPushButton(L10n::text("conflict.keep_both"));
    // Return picks keep both, the choice that leaves the existing item in place.
    m_keepBoth->setDefault(true);
    m_keepBoth->setAutoDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take over Return. With this off, Return still means keep both while replace or skip has the
    // focus.
    replace->setAutoDefault(false);
    skip->setAutoDefault(false);
    buttons->addWidget(replace);
    buttons->addWidget(skip);
    buttons->addStretch(1);
    buttons->addWidget(m_keepBoth);
    rows->addLayout(buttons);

    connect(replace, &QPushButton::clicked, this,
            [this] { answer(FileTransferConflictPolicy::replace); });
    connect(skip, &QPushButton::clicked, this,
            [this] { answer(FileTransferConflictPolicy::skip); });
    connect(m_keepBoth, &QPushButton::clicked, this,
            [this] { answer(FileTransferConflictPolicy::keepBoth); });
}

QString ConflictResolutionView::displayName(const QUrl& url)
{
    // The name after the last slash of a folder URL is empty, so the slash goes first: "/a/b/"
    // gives "b".
    return FileNameBytes::displayed(url.adjusted(QUrl::StripTrailingSlash).fileName());
}

void ConflictResolutionView::answer(FileTransferConflictPolicy policy)
{
    // A view made without a handler ignores its buttons.
    if (m_onResolve)
        m_onResolve({policy, m_applyToAll});
}
