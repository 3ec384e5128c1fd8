#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/PanelID.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class FileListViewModel;
class NavigationCoordinator;
struct Notification;

// The receiver of the file commands of one local tab: subscribes to the command notifications on
// the default centre and turns each one addressed to its panel into one call on the tab's model
// or on a shared service. "TessaplumeReloadPanels" reloads whatever its object. It decides
// nothing else and reports nothing.
//
// Main thread only. The panel's view makes one for the tab it shows, as its child; the
// subscriptions end with it.
class FileOperationListeners : public QObject {
    Q_OBJECT

public:
    // The shared services the router calls; the defaults are the app's own.
    struct Services {
        std::function<void(const QList<QUrl>&)> share;
        // The selected URLs in display order and the listing they were selected from.
        std::function<void(const QList<QUrl>&, const QList<FileItem>&)> showInfo;
        std::function<void(const QList<QUrl>&)> revealInFileManager;

        static Services standard();
    };

    FileOperationListeners(FileListViewModel* viewModel, NavigationCoordinator* coordinator,
                           PanelID panelID, QObject* parent,
                           Services services = Services::standard());

    PanelID panelID() const { return m_panelID; }
    // Where the commands act when the panel shows more than one folder (the column browser):
    // the model `target` gives, or the tab's model when it gives none.
    void setCommandTarget(std::function<FileListViewModel*()> target)
    {
        m_commandTarget = std::move(target);
    }

private:
    // Subscribes `action` to `name` for this panel only.
    void listen(const QString& name, std::function<void(FileListViewModel&)> action);

    QPointer<FileListViewModel> m_viewModel;
    QPointer<NavigationCoordinator> m_coordinator;
    PanelID m_panelID;
    Services m_services;
    std::function<FileListViewModel*()> m_commandTarget;
};
