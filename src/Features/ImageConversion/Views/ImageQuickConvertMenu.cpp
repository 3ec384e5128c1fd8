/*
 * Builds the whole submenu in its constructor: the short overload passes this machine's encodable
 * formats to the long one, which adds one action per format. Nothing is converted here, since a
 * click only forwards the stored URLs and that action's format to the panel's model.
 */
#include "Features/ImageConversion/Views/ImageQuickConvertMenu.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"

ImageQuickConvertMenu::ImageQuickConvertMenu(QList<QUrl> urls, FileListViewModel& viewModel,
                                             QWidget* parent)
    : ImageQuickConvertMenu(std::move(urls), viewModel, ImageWriterSupport::current(), parent)
{
}

ImageQuickConvertMenu::ImageQuickConvertMenu(QList<QUrl> urls, FileListViewModel& viewModel,
                                             const ImageEncodingSupport& support, QWidget* parent)
    : QMenu(parent)
    , m_urls(std::move(urls))
    , m_viewModel(&viewModel)
{
    setTitle(L10n::text("image_convert.menu.quick"));
    setIcon(SymbolIcon::icon(QStringLiteral("wand.and.stars")));
    for (ImageFormat format : support.orderedAvailable()) {
        const QString symbol =
            isLossy(format) ? QStringLiteral("photo") : QStringLiteral("photo.on.rectangle");
        QAction* action = addAction(SymbolIcon::icon(symbol), displayName(format));
        action->setObjectName(rawName(format));
        action->setProperty("symbol", symbol);
        // The format is captured by value because the loop variable is gone by the time of a
        // click.
        connect(action, &QAction::triggered, this, [this, format] {
            // The QPointer turns null when the model is destroyed, so a late click does nothing.
            if (m_viewModel)
                m_viewModel->requestQuickConvert(m_urls, format);
        });
    }
}
