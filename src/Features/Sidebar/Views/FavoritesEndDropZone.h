#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class SidebarDropHighlight;

// The strip under the last favourite where dropped files and folders are appended as favourites.
// Takes only file URLs; while they hover it claims the shared row mark with the favourites' end
// sentinel and shows the insertion line at its top. Main thread.
class FavoritesEndDropZone : public QWidget {
    Q_OBJECT
public:
    explicit FavoritesEndDropZone(SidebarDropHighlight& highlight, QWidget* parent = nullptr);

    bool isInsertionLineVisible() const;

signals:
    void urlsDropped(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPointer<SidebarDropHighlight> m_highlight;
};
