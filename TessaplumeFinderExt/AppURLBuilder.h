#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Builds the "tessaplume:" URL that hands a file manager's selection to the app. The app's URL
// receiver reads the same form. Pure; any thread.
namespace AppURLBuilder {

enum class Action {
    // "tessaplume://open?paths=…": open the first existing folder in the active panel.
    open,
    // "tessaplume://bookmark/add?paths=…": add the existing items to the deck.
    addBookmark,
};

// The UTF-8 bytes of `text` with every byte escaped as "%XX" except the unreserved characters
// (letters, digits, "-", ".", "_", "~") and "/", so "&", "=", "+", "#", "%" and "?" inside a
// path can never be read as URL syntax.
QByteArray percentEncoded(const QString& text);

// One "paths" item per path, in order, repeats kept; nothing for an empty list.
std::optional<QByteArray> url(Action action, const QStringList& paths);

} // namespace AppURLBuilder
