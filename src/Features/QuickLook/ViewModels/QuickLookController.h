#pragma once

#include <QList>
#include <QUrl>

class QuickLookPanel;

// Shows and hides the preview panel for the file panels: pressing the preview key again on the
// same files closes it, on other files switches it. Main thread only; one shared instance.
class QuickLookController {
public:
    static QuickLookController& shared();

    // The panel to drive; not owned. Without one (none installed, or null) previews are
    // unavailable and `toggle` does nothing.
    void setPanel(QuickLookPanel* panel) { m_panel = panel; }
    QuickLookPanel* panel() const { return m_panel; }

    // Nothing for an empty list. The index is clamped into the list. When the panel is up on
    // this controller's behalf, the same list (by standardised paths) at the same index closes
    // it and anything else is shown in its place; otherwise the panel shows the list.
    void toggle(const QList<QUrl>& urls, int currentIndex);

private:
    QuickLookPanel* m_panel = nullptr;
    QList<QUrl> m_urls;
    int m_index = 0;
};
