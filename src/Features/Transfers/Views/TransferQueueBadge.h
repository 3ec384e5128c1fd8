#pragma once

#include <QWidget>

// The round job-count badge of the queue button: white bold digits on an accent-coloured circle,
// drawn at `scale` about its centre and faded with it. It lets clicks through to the button.
// Main thread.
class TransferQueueBadge : public QWidget {
    Q_OBJECT
public:
    explicit TransferQueueBadge(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // 0 (gone) to 1 (full size).
    void setScale(double scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_scale = 1;
};
