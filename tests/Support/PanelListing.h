#pragma once

#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace TestSupport {

// Shows `folder` in `panel` of the real window and waits until its listing holds `items`
// entries and the views have taken it; the panel's model.
inline FileListViewModel* showInPanel(MainWindow& window, PanelID panel, const QUrl& folder,
                                      int items)
{
    window.coordinator().navigate(folder, panel);
    auto* model =
        qobject_cast<FileListViewModel*>(window.coordinator().activeTab(panel)->viewModel());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return model->currentURL() == folder && !model->isLoading()
                   && model->items().size() == items;
        },
        20'000));
    // The views take the listing on their next turn.
    QTest::qWait(50);
    return model;
}

} // namespace TestSupport
