#include "Features/Uninstaller/ViewModels/PanelRevealingRemover.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Infrastructure/Uninstaller/TrashApplicationRemover.h"

#include <QVariant>

PanelRevealingRemover& PanelRevealingRemover::shared()
{
    static PanelRevealingRemover remover(TrashApplicationRemover::shared());
    return remover;
}

PanelRevealingRemover::PanelRevealingRemover(ApplicationRemoving& trash)
    : m_trash(trash)
{
}

QFuture<ApplicationRemoving::RecycleResult> PanelRevealingRemover::recycle(const QList<QUrl>& urls)
{
    return m_trash.recycle(urls);
}

QFuture<std::optional<QString>> PanelRevealingRemover::removeSingly(const QUrl& url)
{
    return m_trash.removeSingly(url);
}

void PanelRevealingRemover::reveal(const QList<QUrl>& urls)
{
    if (!urls.isEmpty())
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeRevealInPanel,
                                                 QVariant::fromValue(urls));
}
