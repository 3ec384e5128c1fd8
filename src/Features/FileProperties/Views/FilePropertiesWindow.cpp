/*
 * Builds the window as a scrolling column, with a header over a two-page stack that holds a
 * loading page and the properties view, and ties that view to a loader. An edit travels from the
 * view's toggle handler to the loader's apply(), and the loader's signals bring attributes, errors
 * and the measuring state back to the view. The constructor makes these connections first, and
 * loading starts only with the show event, so no result can arrive unheard. The header's icon and
 * name come from a separate background read that doesn't wait for the loader.
 */
#include "Features/FileProperties/Views/FilePropertiesWindow.h"

#include "Common/UI/AuxiliaryWindowTheme.h"
#include "Common/UI/FileIcon.h"
#include "Common/UI/ToolWindowCloseKey.h"
#include "Common/UI/WrappedTextView.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/FileProperties/Views/FilePropertiesView.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/FileSystem/FileAttributesService.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

FilePropertiesWindow::FilePropertiesWindow(const QUrl& url, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_url(url)
    , m_loader(new FilePropertiesLoader(FileAttributesService::shared(),
                                        DirectorySizeService::shared(), this))
    , m_body(new QStackedWidget(this))
    , m_view(new FilePropertiesView(false, defaults, this))
    , m_size(new QLabel(this))
{
    setWindowTitle(L10n::format(QStringLiteral("file_properties.window.title"),
                                {FileNameBytes::displayed(url.fileName())}));
    resize(360, 480);
    setMinimumSize(320, 360);

    auto* scroll = new QScrollArea(this);
    // Lets the column follow the width of the scroll area, so a long name wraps instead of forcing
    // the window to scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 16, 16, 16);
    columnLayout->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(column);
    icon->setFixedSize(48, 48);
    // Aligned to the top so the icon stays beside the first line when a long name wraps over
    // several.
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new WrappedTextView(column);
    // A provisional name taken from the URL alone; the background read below replaces it and the
    // title.
    name->setText(FileNameBytes::displayed(url.fileName()));
    name->setObjectName(QStringLiteral("itemName"));
    QFont nameFont = name->font();
    nameFont.setPointSizeF(14);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    names->addWidget(name);
    m_size->setTextFormat(Qt::PlainText);
    m_size->setForegroundRole(QPalette::PlaceholderText);
    // Stays hidden until follow() receives attributes that carry a size.
    m_size->hide();
    names->addWidget(m_size);
    header->addLayout(names, 1);
    columnLayout->addLayout(header);
    auto* divider = new QFrame(column);
    divider->setFrameShape(QFrame::HLine);
    columnLayout->addWidget(divider);

    auto* loading = new QWidget(m_body);
    auto* loadingLayout = new QHBoxLayout(loading);
    loadingLayout->setContentsMargins(0, 40, 0, 40);
    loadingLayout->addStretch(1);
    auto* spinner = new QProgressBar(loading);
    // An equal minimum and maximum turn the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 8);
    loadingLayout->addWidget(spinner);
    auto* dash = new QLabel(QString(QChar(0x2014)), loading);
    dash->setForegroundRole(QPalette::PlaceholderText);
    loadingLayout->addWidget(dash);
    loadingLayout->addStretch(1);
    // Must be added before the view: the first page gets index 0, which the stack shows at the
    // start and follow() selects by number.
    m_body->addWidget(loading);
    m_view->setParent(m_body);
    m_body->addWidget(m_view);
    columnLayout->addWidget(m_body);
    // Takes the spare height of a tall window, so the header and properties stay at the top.
    columnLayout->addStretch(1);
    scroll->setWidget(column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_view->setToggleHandler(
        [this](const FileAttributeToggle& toggle) { m_loader->apply(toggle); });
    connect(m_loader, &FilePropertiesLoader::attributesChanged, this,
            &FilePropertiesWindow::follow);
    connect(m_loader, &FilePropertiesLoader::errorMessageChanged, this,
            [this] { m_view->setErrorMessage(m_loader->errorMessage()); });
    connect(m_loader, &FilePropertiesLoader::isMeasuringChanged, this,
            [this] { m_view->setSizePending(m_loader->isMeasuring()); });
    AuxiliaryWindowTheme::apply(this, defaults);

    // The icon, and a launcher's Name, come from reading the item, which only the disk answers:
    // off the main thread, so a slow disk holds the header, not the window.
    MainThread::relay(BlockingWorkPool::run([url] { return FileItemReader::read(url, false); }))
        .then(this, [this, icon, name](const FileItem& item) {
            // The captured labels belong to the window, which is passed as the context of this
            // continuation.
            icon->setPixmap(FileIcon::icon(item).pixmap(48, 48));
            name->setText(item.displayName());
            setWindowTitle(L10n::format(QStringLiteral("file_properties.window.title"),
                                        {item.displayName()}));
        });
}

// Runs for each show event, including those the window system sends when a minimised window is
// restored, so the item is loaded again then.
void FilePropertiesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_loader->load(m_url);
}

void FilePropertiesWindow::keyPressEvent(QKeyEvent* event)
{
    if (ToolWindowCloseKey::matches(*event)) {
        close();
        // Returns so that the key that closed the window isn't also handed on to the base class.
        return;
    }
    QWidget::keyPressEvent(event);
}

// Brings the stack and the header's size in line with the loader; runs each time the loader
// announces changed attributes.
void FilePropertiesWindow::follow()
{
    const std::optional<FileAttributes>& attributes = m_loader->attributes();
    if (!attributes) {
        m_body->setCurrentIndex(0);
        return;
    }
    // The view is filled before its page comes to the front, so it never appears with old or blank
    // rows.
    m_view->setAttributes(*attributes);
    m_body->setCurrentWidget(m_view);
    // Tests whether a size exists, not its value: an empty file still shows its zero bytes, while
    // an unknown size hides the label.
    m_size->setVisible(attributes->size.has_value());
    if (attributes->size)
        m_size->setText(FilePropertiesView::sizeString(*attributes->size));
}
