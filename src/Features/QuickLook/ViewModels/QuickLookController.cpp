#include "Features/QuickLook/ViewModels/QuickLookController.h"

#include "Features/QuickLook/ViewModels/QuickLookPanel.h"

#include <algorithm>

namespace {

QList<QUrl> standardised(const QList<QUrl>& urls)
{
    QList<QUrl> result;
    result.reserve(urls.size());
    for (const QUrl& url : urls)
        result.append(url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash));
    return result;
}

} // namespace

QuickLookController& QuickLookController::shared()
{
    static QuickLookController controller;
    return controller;
}

void QuickLookController::toggle(const QList<QUrl>& urls, int currentIndex)
{
    if (urls.isEmpty() || !m_panel)
        return;
    const int index = std::clamp(currentIndex, 0, int(urls.size()) - 1);
    const QList<QUrl> list = standardised(urls);
    if (m_panel->isVisible() && m_panel->source() == this && list == m_urls && index == m_index) {
        m_panel->dismiss();
        return;
    }
    m_urls = list;
    m_index = index;
    m_panel->present(urls, index, this);
}
