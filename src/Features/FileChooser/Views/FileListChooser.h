#pragma once

#include "Features/FileChooser/Views/FileChooser.h"

// The app's own chooser: a modal FileChooserDialog over the app's file list, which lists and
// enters every name. Main thread only.
class FileListChooser final : public FileChooser {
public:
    QList<QUrl> choose(QWidget* parent, const FileChooserRequest& request) override;
};
