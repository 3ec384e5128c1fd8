#pragma once

#include <QList>
#include <QWidget>

class TrayClickableRow;
class TraySymbolLabel;
class QLabel;
class QVBoxLayout;

// The collapsible section layout of the menu-bar popover's workspaces and remote-connections
// groups: a header (disclosure chevron, section symbol, title, count) over the rows. A click on
// the header opens or closes the rows unless the section is always open, which shows the rows,
// leaves a blank where the chevron would be and ignores header clicks without changing the
// remembered open state. Starts closed. Main thread.
class TraySection : public QWidget {
    Q_OBJECT
public:
    TraySection(const QString& symbol, const QString& title, bool alwaysExpanded,
                   QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    bool alwaysExpanded() const { return m_alwaysExpanded; }
    // Whether the rows are on show.
    bool rowsShown() const { return m_alwaysExpanded || m_expanded; }

    void setAlwaysExpanded(bool alwaysExpanded);
    // Replaces the rows (the section takes them over) and shows their number in the header.
    void setRows(const QList<QWidget*>& rows);
    QList<QWidget*> rows() const { return m_rows; }

    TrayClickableRow* header() const { return m_header; }
    QString countText() const;
    // 90 while open, 0 while closed; nothing is drawn while always open.
    TraySymbolLabel* chevron() const { return m_chevron; }

    // A row in the frame every section row uses (insets, spacing, a 14-pixel blank first); the
    // caller adds the row's content to its layout.
    static TrayClickableRow* makeRow(QWidget* parent = nullptr);

signals:
    void expandedChanged(bool expanded);

private:
    void toggle();
    void refresh();

    bool m_alwaysExpanded;
    bool m_expanded = false;
    TrayClickableRow* m_header = nullptr;
    TraySymbolLabel* m_chevron = nullptr;
    QWidget* m_chevronBlank = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rows;
};
