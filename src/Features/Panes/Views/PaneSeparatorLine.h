#pragma once

#include <QWidget>

// The hairline along a divider, in the palette's separator colour; takes no pointer events.
class PaneSeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit PaneSeparatorLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
