#include "Features/Compare/Views/CompareWindowController.h"

#include "Common/UI/AuxiliaryWindowTheme.h"
#include "Common/UI/ScreenPlacement.h"
#include "Common/UI/WindowCloseBridge.h"
#include "Domain/Support/Localization.h"
#include "Features/Compare/Views/CompareView.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>

CompareWindowController& CompareWindowController::shared()
{
    static CompareWindowController controller;
    return controller;
}

void CompareWindowController::show(const std::optional<QUrl>& prefillURL,
                                   const std::optional<QUrl>& secondPrefillURL)
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    auto* window = new CompareView(new CompareViewModel(prefillURL, secondPrefillURL));
    window->setWindowTitle(L10n::text("compare.window.title"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(520, 560);
    ScreenPlacement::placeWindowOver(*window, QApplication::activeWindow());
    AuxiliaryWindowTheme::apply(window, UserDefaults::standard());
    new WindowCloseBridge(window, [this, window] {
        if (m_window == window)
            m_window = nullptr;
    });
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}
