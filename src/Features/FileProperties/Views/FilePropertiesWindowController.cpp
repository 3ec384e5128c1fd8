#include "Features/FileProperties/Views/FilePropertiesWindowController.h"

#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/FileItemReader.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>

namespace {

QString key(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

FilePropertiesWindowController& FilePropertiesWindowController::shared()
{
    static FilePropertiesWindowController controller;
    return controller;
}

QWidget* FilePropertiesWindowController::window(const QUrl& url) const
{
    return m_windows.value(key(url)).data();
}

void FilePropertiesWindowController::show(const QUrl& url)
{
    if (QWidget* open = window(url)) {
        open->raise();
        open->activateWindow();
        return;
    }
    const FileItem item = FileItemReader::read(url, false);
    auto* shown = new QWidget(nullptr, Qt::Window);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->setWindowTitle(
        L10n::format(QStringLiteral("file_properties.window.title"), {item.name}));
    auto* form = new QFormLayout(shown);
    form->addRow(L10n::text("file_properties.name"), plainLabel(item.name));
    form->addRow(L10n::text("file_properties.kind"),
                 plainLabel(item.contentType.value_or(QString())));
    if (item.size)
        form->addRow(L10n::text("file_properties.size"),
                     plainLabel(DataSizeText::format(*item.size)));
    if (item.modificationDate)
        form->addRow(L10n::text("file_properties.modified"),
                     plainLabel(QLocale().toString(*item.modificationDate, QLocale::LongFormat)));
    form->addRow(L10n::text("file_properties.where"),
                 plainLabel(QDir::toNativeSeparators(QFileInfo(key(url)).path())));
    shown->resize(360, 480);
    shown->setMinimumSize(320, 360);
    m_windows.insert(key(url), shown);
    shown->show();
}
