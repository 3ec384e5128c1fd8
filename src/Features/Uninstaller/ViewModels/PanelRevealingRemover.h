#pragma once

#include "Infrastructure/Uninstaller/ApplicationRemoving.h"

// The uninstaller's remover in the app: the Trash of TrashApplicationRemover, and items left for
// removal by hand shown selected in the main window's active panel. Main thread.
class PanelRevealingRemover : public ApplicationRemoving {
public:
    static PanelRevealingRemover& shared();

    explicit PanelRevealingRemover(ApplicationRemoving& trash);

    QFuture<RecycleResult> recycle(const QList<QUrl>& urls) override;
    QFuture<std::optional<QString>> removeSingly(const QUrl& url) override;
    // Posts the reveal for the panel; the first item's folder is shown.
    void reveal(const QList<QUrl>& urls) override;

private:
    ApplicationRemoving& m_trash;
};
