#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Builds the "tessaplume:" URL that hands a file manager's selection to the app. Paths are the
// file system's bytes, which need not be UTF-8; the app's URL receiver reads the same form back
// byte for byte. Pure; any thread.
namespace AppURLBuilder {

enum class Action {
    // "tessaplume://open?paths=…": open the existing folders in the active panel.
    open,
    // "tessaplume://bookmark/add?paths=…": add the existing items to the deck.
    addBookmark,
};

// `bytes` with every byte escaped as "%XX" except the unreserved characters (letters, digits,
// "-", ".", "_", "~") and "/", so "&", "=", "+", "#", "%", "?" and bytes that are not text can
// never be read as URL syntax or lost.
QByteArray percentEncoded(const QByteArray& bytes);

// One "paths" item per path, in order, repeats kept; nothing for an empty list.
std::optional<QByteArray> url(Action action, const QList<QByteArray>& paths);

// The short URL that names a list file in the app's private folder instead of the paths:
// "tessaplume://open?list=NAME". The file holds the whole `url(...)`.
QByteArray listURL(Action action, const QByteArray& listName);

} // namespace AppURLBuilder
