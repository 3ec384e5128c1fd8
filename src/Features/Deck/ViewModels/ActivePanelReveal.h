#pragma once

#include <QUrl>

class NavigationCoordinator;

// Opens a file in its application and shows it selected in the active panel, navigating that
// panel to the file's folder unless its active tab already shows it (compared standardised).
// Main thread.
void revealInActivePanel(NavigationCoordinator& coordinator, const QUrl& file);
