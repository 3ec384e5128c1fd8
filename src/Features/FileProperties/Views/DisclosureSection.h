#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A titled section that opens and closes by its header; it starts open. Main thread only.
class DisclosureSection : public QWidget {
    Q_OBJECT
public:
    explicit DisclosureSection(const QString& title, QWidget* parent = nullptr);

    // Where the section's content goes.
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QToolButton* header() const { return m_header; }
    bool isExpanded() const;

private:
    QToolButton* m_header;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
};
