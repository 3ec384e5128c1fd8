#pragma once

#include "Features/QuickLook/ViewModels/QuickLookPanel.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

// The preview panel: a tool window showing one file of a list at a time (an image scaled to
// fit, the start of a text file, else the name and size). Left and right step through the
// list; Space and Escape close it. File contents are shown as plain text, never interpreted.
// Main thread only.
class QuickLookPanelWindow : public QWidget, public QuickLookPanel {
    Q_OBJECT

public:
    explicit QuickLookPanelWindow(QWidget* parent = nullptr);

    bool isVisible() const override { return QWidget::isVisible(); }
    const void* source() const override { return m_source; }
    void present(const QList<QUrl>& urls, int index, const void* source) override;
    void dismiss() override { hide(); }

    int currentIndex() const { return m_index; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCurrent();

    QList<QUrl> m_urls;
    int m_index = 0;
    const void* m_source = nullptr;
    QLabel* m_title;
    QStackedWidget* m_pages;
    QLabel* m_image;
    QPlainTextEdit* m_text;
    QLabel* m_summary;
};
