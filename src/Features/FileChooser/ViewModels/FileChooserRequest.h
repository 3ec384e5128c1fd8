#pragma once

#include <QString>
#include <QUrl>

// What one file or folder choice asks of the user: what may be chosen, how many, what the list
// offers, and the words of the panel. A plain value.
struct FileChooserRequest {
    enum class Pick {
        // Existing files.
        file,
        // Existing folders.
        folder,
        // Existing files and folders alike.
        fileOrFolder,
        // A name in a folder to write a new file to (a save panel).
        newFile,
    };
    // Which files the panel lists and lets be chosen; folders are always listed to be entered.
    enum class Contents {
        any,
        // Pictures (any "image/" content type).
        images,
        // Theme bundles ("*.tptheme").
        themeBundles,
    };

    Pick pick = Pick::file;
    Contents contents = Contents::any;
    // More than one item may be chosen (open picks only).
    bool several = false;
    // The panel's title; empty for the platform's own.
    QString title;
    // The title of the panel's default button; empty for the platform's own.
    QString prompt;
    // The folder the panel opens in; the home folder when empty or not a local folder.
    QUrl startFolder;
    // The name a save panel suggests ("Ocean.tptheme").
    QString suggestedName;
    // Hidden items are listed from the start.
    bool showsHidden = false;
};
