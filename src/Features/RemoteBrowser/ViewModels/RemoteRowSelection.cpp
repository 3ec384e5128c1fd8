/*
 * Computes the selection after a click as a new value, leaving the current one unchanged. Shift is
 * tested before command, so it wins when both are held and a starting row exists.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteRowSelection.h"

namespace {

qsizetype indexOf(const QList<RemoteFileEntry>& entries, const QString& path)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].path == path)
            return i;
    }
    return -1;
}

} // namespace

RemoteRowSelection RemoteRowSelection::click(const QList<RemoteFileEntry>& entries,
                                             const QString& path, bool shift, bool command) const
{
    if (shift) {
        std::optional<QString> from = anchor;
        // A QSet has no order, so with several rows selected this start is arbitrary.
        if (!from && !selection.isEmpty())
            from = *selection.cbegin();
        if (from) {
            const qsizetype a = indexOf(entries, *from);
            const qsizetype b = indexOf(entries, path);
            // Either row may have left the listing; the click then counts as plain.
            if (a < 0 || b < 0)
                return {{path}, path};
            QSet<QString> range;
            for (qsizetype i = std::min(a, b); i <= std::max(a, b); ++i)
                range.insert(entries[i].path);
            // The anchor stays, so further shift clicks pivot on the same row.
            return {range, anchor};
        }
    }
    if (command) {
        QSet<QString> toggled = selection;
        if (!toggled.remove(path))
            toggled.insert(path);
        return {toggled, path};
    }
    return {{path}, path};
}
