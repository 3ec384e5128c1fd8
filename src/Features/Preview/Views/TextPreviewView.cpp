#include "Features/Preview/Views/TextPreviewView.h"

#include "Domain/Support/Localization.h"
#include "Features/Preview/Views/PreviewPlaceholders.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/QuickLook/FilePreviewService.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

TextPreviewView::TextPreviewView(const QUrl& url, int height, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_pages(new QStackedLayout(this))
    , m_loading(new QWidget(this))
{
    setFixedHeight(height);
    m_pages->addWidget(m_loading);
    QTimer::singleShot(100, this, &TextPreviewView::start);
    QTimer::singleShot(300, this, [this] {
        if (m_preview || m_failed)
            return;
        m_spinnerShown = true;
        auto* layout = new QVBoxLayout(m_loading);
        layout->addWidget(PreviewPlaceholders::spinner(40, m_loading), 0, Qt::AlignCenter);
    });
}

void TextPreviewView::start()
{
    MainThread::relay(
        FilePreviewService::shared().textHead(m_url, kMaxBytes, kMaxLines, kMaxLineLength))
        .then(this, [this](const std::optional<TextHeadPreview>& preview) { apply(preview); });
}

void TextPreviewView::apply(const std::optional<TextHeadPreview>& preview)
{
    m_preview = preview;
    if (!preview) {
        m_failed = true;
        auto* label = new QLabel(L10n::text("preview.unavailable"), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setForegroundRole(QPalette::PlaceholderText);
        m_pages->addWidget(label);
        m_pages->setCurrentWidget(label);
        emit finished();
        return;
    }
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Plain text only: whatever the file holds is never read as markup.
    auto* text = new QPlainTextEdit(box);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    text->setFont(font);
    m_shown = preview->lines.join(u'\n');
    text->setPlainText(m_shown);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { border-radius: 8px; }"));
    layout->addWidget(text, 1);
    if (preview->isTruncated) {
        auto* note = new QLabel(L10n::text("preview.text.truncated"), box);
        note->setTextFormat(Qt::PlainText);
        // Unwrapped, the sentence would make the inspector wider than its column and cut it.
        note->setWordWrap(true);
        note->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(note);
    }
    m_pages->addWidget(box);
    m_pages->setCurrentWidget(box);
    emit finished();
}

QString TextPreviewView::shownText() const
{
    return m_shown;
}
