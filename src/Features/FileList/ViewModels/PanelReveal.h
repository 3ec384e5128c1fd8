#pragma once

#include <QList>
#include <QUrl>

class NavigationCoordinator;

// "Reveal" inside the app: the active panel shows the first item's folder, and once its listing
// holds them, the items of that folder are selected and brought into view. Main thread; returns
// at once (a folder still loading is waited for up to 10 seconds, then given up).
namespace PanelReveal {

void reveal(NavigationCoordinator& coordinator, const QList<QUrl>& urls);

} // namespace PanelReveal
