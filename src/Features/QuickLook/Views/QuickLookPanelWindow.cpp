#include "Features/QuickLook/Views/QuickLookPanelWindow.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize kPreviewSize(640, 480);
// Enough of a text file to recognise it; a preview never reads a whole large file.
constexpr qint64 kTextPreviewBytes = 64 * 1024;

} // namespace

QuickLookPanelWindow::QuickLookPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_title(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_image(new QLabel(m_pages))
    , m_text(new QPlainTextEdit(m_pages))
    , m_summary(new QLabel(m_pages))
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_image->setAlignment(Qt::AlignCenter);
    m_text->setReadOnly(true);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_image);
    m_pages->addWidget(m_text);
    m_pages->addWidget(m_summary);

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
    layout->addWidget(m_pages, 1);
    resize(kPreviewSize);
    // Keys pressed in a page (the text view takes the focus for selection) still reach the panel.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool QuickLookPanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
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

void QuickLookPanelWindow::present(const QList<QUrl>& urls, int index, const void* source)
{
    if (urls.isEmpty())
        return;
    m_urls = urls;
    m_index = std::clamp(index, 0, int(urls.size()) - 1);
    m_source = source;
    showCurrent();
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
    const QString path = m_urls.at(m_index).toLocalFile();
    const QFileInfo info(path);
    m_title->setText(info.fileName());
    setWindowTitle(info.fileName());
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index + 1 < m_urls.size());

    QImageReader reader(path);
    if (info.isFile() && reader.canRead()) {
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(kPreviewSize, Qt::KeepAspectRatio).boundedTo(size));
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_image->setPixmap(QPixmap::fromImage(image));
            m_pages->setCurrentWidget(m_image);
            return;
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (info.isFile() && type.inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            m_text->setPlainText(QString::fromUtf8(file.read(kTextPreviewBytes)));
            m_pages->setCurrentWidget(m_text);
            return;
        }
    }
    const QString size = info.isFile() ? DataSizeText::format(info.size()) : QString();
    m_summary->setText(size.isEmpty() ? type.comment() : type.comment() + u'\n' + size);
    m_pages->setCurrentWidget(m_summary);
}
