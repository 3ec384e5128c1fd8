#pragma once

#include <QList>
#include <QSet>
#include <QUrl>

#include <optional>

// The one writer and reader of file URLs on the system clipboard, and the app's memory of the
// last cut. The clipboard itself knows nothing of a cut: a cut writes what a copy writes, so
// another app that pastes it copies, and only this app turns the paste into a move.
//
// The clipboard gets "text/uri-list" and "x-special/gnome-copied-files" (always as a copy), the
// forms other Linux file managers read. One process-wide instance; main thread only.
class FilePasteboardService {
public:
    static FilePasteboardService& shared();

    // Puts `urls` on the clipboard in order, forgets the last cut and empties the remote
    // clipboard. An empty list changes nothing.
    void copy(const QList<QUrl>& urls);

    // As `copy`, then remembers `urls` as the cut set. An empty list changes nothing.
    void cut(const QList<QUrl>& urls);

    // The URLs on the clipboard in order (web addresses too), or nothing when it holds none.
    std::optional<QList<QUrl>> currentURLs() const;

    // The URLs of the last cut; empty after a copy, after a moving paste and at start.
    const QSet<QUrl>& pendingMoveURLs() const { return m_pendingMoveURLs; }
    // A moving paste consumed the cut.
    void clearPendingMoveURLs() { m_pendingMoveURLs.clear(); }

    // Whether a paste of `pasteboardURLs` moves: they are exactly the cut set, ignoring order and
    // repeats. URLs compare as values, without standardising.
    bool holdsPendingMove(const QList<QUrl>& pasteboardURLs) const;

private:
    FilePasteboardService() = default;

    void write(const QList<QUrl>& urls);

    QSet<QUrl> m_pendingMoveURLs;
};
