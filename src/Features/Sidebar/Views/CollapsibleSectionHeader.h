#pragma once

#include <QWidget>

class QLabel;

// The one-line header above a collapsible sidebar section: the title on the left, a disclosure
// chevron on the right that shows while the pointer is over the header and always while the
// section is collapsed, so that a collapsed section never looks like an empty or missing one (it
// keeps its place when hidden, so the title never moves). A click anywhere on the header toggles the collapsed
// flag, which the caller owns. Extra widgets (an add button) can follow the chevron. Main thread.
class CollapsibleSectionHeader : public QWidget {
    Q_OBJECT
public:
    CollapsibleSectionHeader(const QString& title, bool collapsed, QWidget* parent = nullptr);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool isHovering() const { return m_hovering; }
    // For a wrapper that takes the pointer events itself.
    void setHovering(bool hovering);
    // Flips the flag and emits `collapsedToggled`, as a click does.
    void toggle();
    // The chevron's symbol: "chevron.right" while collapsed, "chevron.down" while expanded.
    QString chevronSymbol() const;
    // Whether the chevron is drawn: while hovered or collapsed (it always takes its space).
    bool isChevronVisible() const;

signals:
    // The user toggled the header; the new value.
    void collapsedToggled(bool collapsed);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshChevron();

    QLabel* m_title = nullptr;
    QLabel* m_chevron = nullptr;
    bool m_collapsed = false;
    bool m_hovering = false;
};
