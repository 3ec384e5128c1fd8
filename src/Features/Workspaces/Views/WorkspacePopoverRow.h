#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// One row of the workspace popover: a leading symbol in a 13-point column (the checkmark of a
// workspace row, kept in place but invisible when the workspace is not active, or an action's
// symbol), the title as plain text, and for workspace rows the lock and the Option-key hint at the
// trailing end. The whole rectangle takes clicks and hover; the owner decides the highlight.
// Main thread only.
class WorkspacePopoverRow : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString symbol;
        // Workspace rows hide an inactive checkmark without giving up its place.
        bool symbolVisible = true;
        QString title;
        bool showsLock = false;
        QString keyHint;
    };

    explicit WorkspacePopoverRow(const Content& content, QWidget* parent = nullptr);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    QLabel* symbolLabel() const { return m_symbol; }
    QLabel* titleLabel() const { return m_title; }
    // Null when the row shows no lock, respectively no key hint.
    QLabel* lockLabel() const { return m_lock; }
    QLabel* keyLabel() const { return m_key; }

signals:
    void clicked();
    void hovered(bool inside);
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_lock = nullptr;
    QLabel* m_key = nullptr;
    bool m_highlighted = false;
};
