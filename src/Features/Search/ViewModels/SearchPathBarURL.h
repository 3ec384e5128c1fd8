#pragma once

#include <QUrl>

#include <optional>

class FileListViewModel;

// The folder a local panel's path bar shows. Main thread only.
class SearchPathBarURL {
public:
    SearchPathBarURL() = delete;

    // During a whole-computer search (results from many folders): the parent folder of a
    // selected result, none without a selection or when the selection is no displayed result.
    // Otherwise the panel's current folder.
    static std::optional<QUrl> effective(const FileListViewModel& model);
};
