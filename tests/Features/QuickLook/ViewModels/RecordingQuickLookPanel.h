/*
 * Stores the arguments of the latest present() in public fields, so that tests can read back what
 * a controller asked for without opening a window.
 */
#pragma once

#include "Features/QuickLook/ViewModels/QuickLookPanel.h"

// A preview panel that only remembers what it was asked to show.
class RecordingQuickLookPanel final : public QuickLookPanel {
public:
    bool visible = false;
    const void* shownFor = nullptr;
    QList<QUrl> urls;
    int index = -1;
    int presentations = 0;

    bool isVisible() const override { return visible; }
    const void* source() const override { return shownFor; }
    void present(const QList<QUrl>& list, int at, const void* source) override
    {
        visible = true;
        shownFor = source;
        urls = list;
        index = at;
        ++presentations;
    }
    // List, index and source stay as they were, so tests can still read them after closing.
    void dismiss() override { visible = false; }
};
