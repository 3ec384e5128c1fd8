#pragma once

#include "Infrastructure/FileSystem/SpotlightSearchService.h"

#include <QObject>

// The search of one tab: whether it is open, and the engine that serves it. While `isActive`,
// the tab's list shows the engine's results instead of the folder. Main thread only.
class PanelSearchState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)

public:
    explicit PanelSearchState(QObject* parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setIsActive(bool value);
    // Ends the search: the tab shows its folder again and the results are dropped.
    void close();

    // The tab's engine; made with the state and never replaced.
    SpotlightSearchService& service() { return *m_service; }
    const SpotlightSearchService& service() const { return *m_service; }

signals:
    void isActiveChanged();

private:
    bool m_isActive = false;
    SpotlightSearchService* m_service;
};
