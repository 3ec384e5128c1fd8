#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Reports each left click that lands inside a widget's area without taking the click from the
// control under the mouse; a panel uses it to make itself active. Main thread only.
class PanelClickObserver : public QObject {
    Q_OBJECT
public:
    PanelClickObserver(QWidget* view, std::function<void()> onClickInside);

    void setOnClickInside(std::function<void()> onClickInside);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_onClickInside;
};
