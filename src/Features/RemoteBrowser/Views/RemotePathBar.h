#pragma once

#include "Features/RemoteBrowser/ViewModels/RemotePathComponents.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QToolButton;

// The breadcrumb of a remote tab's folder: one chip per level from "/" to the current folder on
// one rounded strip, and an optional go-up button at the right. Holds no state of its own and
// never talks to the server: chips emit `navigateRequested` with their path. Main thread only.
class RemotePathBar : public QWidget {
    Q_OBJECT
public:
    explicit RemotePathBar(QWidget* parent = nullptr);

    void setCurrentPath(const QString& path);
    void setColors(const QColor& chipBackground, std::optional<QColor> chipForeground);
    // Without it there is no go-up button and no room kept for one.
    void setShowsGoUp(bool shows);

    const QList<RemotePathComponent>& components() const { return m_components; }
    QToolButton* goUpButton() const { return m_goUp; }
    // The chip of component `index`, for tests and accessibility.
    QToolButton* chip(qsizetype index) const;

signals:
    void navigateRequested(const QString& path);
    void goUpRequested();

private:
    void rebuild();
    QString chipStyle() const;

    QList<RemotePathComponent> m_components;
    QWidget* m_strip;
    QHBoxLayout* m_stripLayout;
    QToolButton* m_goUp;
    QList<QToolButton*> m_chips;
    QColor m_background = QColor(0, 0, 0, 20);
    std::optional<QColor> m_foreground;
};
