/*
 * Builds the path bar's chips from a folder URL and works out which names must be cut to fit.
 * components() brings paths into one normal form, looks for a root to collapse to, and leaves the
 * chips to fullComponents() or collapsedComponents(). truncatedDisplayNames() takes such a list,
 * shares the free width among the chips before the last two, and calls middleTruncate() for each
 * one whose share is too small. Text widths come from the caller's measure function.
 */
#include "Features/PathBar/ViewModels/PathBarComponents.h"

#include "Domain/Models/FolderDisplayName.h"
#include "Domain/Support/FileNameBytes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

QString standardPath(const QUrl& url)
{
    // Paths are compared as strings from here on, so "/a/b/../c/" and "/a/c" must both come out as
    // "/a/c".
    QString path = url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QUrl folderURL(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

QStringList parts(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// The provider whose folder holds `target` below it (the innermost, when one client syncs inside
// another's folder); the folder itself is an ordinary folder.
const CloudStorageProvider* cloudProvider(const QString& target,
                                          const QList<CloudStorageProvider>& providers)
{
    // Points into the caller's list, so the result is valid only as long as that list is.
    const CloudStorageProvider* found = nullptr;
    qsizetype foundLength = 0;
    for (const CloudStorageProvider& provider : providers) {
        const QString base = standardPath(provider.folder);
        // The slash after the base keeps "/x/Drive2" from matching the folder "/x/Drive". The
        // length test lets the innermost folder win whatever the order of the list.
        if (base.size() > foundLength && base != u'/' && target.startsWith(base + u'/')
            && !parts(target.mid(base.size() + 1)).isEmpty()) {
            found = &provider;
            foundLength = base.size();
        }
    }
    return found;
}

bool isUnderHome(const QString& target, const QUrl& homeURL)
{
    const QString home = standardPath(homeURL);
    return target == home || target.startsWith(home + u'/');
}

QList<PathBarComponents::Component> fullComponents(const QString& target, const QUrl& homeURL,
                                                   const QString& rootVolumeName)
{
    using Kind = PathBarComponents::Component::Kind;
    QList<PathBarComponents::Component> result{{Kind::normal, folderURL("/"), rootVolumeName}};
    const QString home = standardPath(homeURL);
    QString running;
    for (const QString& part : parts(target)) {
        // The path grows by one part per chip: "/home/u/docs" gives "/home", "/home/u" and
        // "/home/u/docs". The one equal to the home folder becomes the home chip, which carries no
        // name.
        running += u'/' + part;
        if (running == home)
            result.append({Kind::home, folderURL(running), {}});
        else
            result.append({Kind::normal, folderURL(running), FileNameBytes::displayed(part)});
    }
    return result;
}

QList<PathBarComponents::Component> collapsedComponents(PathBarComponents::Component root,
                                                        const QString& target)
{
    using Kind = PathBarComponents::Component::Kind;
    QList<PathBarComponents::Component> result{{Kind::collapsedToggle, {}, {}}, root};
    const QString rootPath = standardPath(root.url);
    // Callers pass a target at or below the root, so one that is no longer than the root is the
    // root itself and no chips follow.
    if (rootPath.size() >= target.size())
        return result;
    QString running = rootPath;
    for (const QString& part : parts(target.mid(rootPath.size() + 1))) {
        running += u'/' + part;
        result.append({Kind::normal, folderURL(running), FileNameBytes::displayed(part)});
    }
    return result;
}

// Splits at the characters a reader sees, so that shortening never separates a letter from its
// combining accent or halves a surrogate pair.
QStringList graphemes(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        result.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return result;
}

} // namespace

namespace PathBarComponents {

QString Component::identity() const
{
    // The kind is part of the key, so a home chip and a normal chip for one path differ. A list
    // holds at most one toggle, so "c" needs no path.
    switch (kind) {
    case Kind::normal:
        return QStringLiteral("n:") + url.path();
    case Kind::home:
        return QStringLiteral("h:") + url.path();
    case Kind::collapsedToggle:
        return QStringLiteral("c");
    }
    return {};
}

QList<Component> components(const std::optional<QUrl>& url, bool expanded, const QUrl& homeURL,
                            const QString& rootVolumeName,
                            const QList<CloudStorageProvider>& providers)
{
    if (!url)
        return {};
    const QString target = standardPath(*url);
    // Providers come before the home test, because a synced folder inside the home folder would
    // otherwise collapse to the home chip.
    if (const CloudStorageProvider* provider = cloudProvider(target, providers)) {
        if (expanded)
            return fullComponents(target, homeURL, rootVolumeName);
        return collapsedComponents(
            {Component::Kind::normal, folderURL(standardPath(provider->folder)), provider->name},
            target);
    }
    // The Trash shows as one place, as the sidebar names it, never as the data folder it lives
    // in: its folders there are no places of the user's, and what is dropped on its chip goes to
    // the Trash. So it has no toggle and never expands.
    const QString trash = FolderDisplayName::homeTrashItemsPath();
    if (target == trash || target.startsWith(trash + u'/')) {
        QList<Component> result = collapsedComponents(
            {Component::Kind::normal, folderURL(trash), FolderDisplayName::of(folderURL(trash))},
            target);
        // collapsedComponents() puts the toggle first; without it the Trash chip leads, followed
        // by the folders below it.
        result.removeFirst();
        return result;
    }
    if (isUnderHome(target, homeURL)) {
        if (expanded)
            return fullComponents(target, homeURL, rootVolumeName);
        return collapsedComponents({Component::Kind::home, folderURL(standardPath(homeURL)), {}},
                                   target);
    }
    // Outside those roots there is nothing to collapse to, so `expanded` makes no difference.
    return fullComponents(target, homeURL, rootVolumeName);
}

QHash<int, QString> truncatedDisplayNames(const QList<Component>& components, double width,
                                          const std::function<double(const QString&)>& measure)
{
    // The negated test also turns away a NaN width.
    if (!(width > 0) || components.isEmpty())
        return {};
    const int n = int(components.size());
    // With four chips, indexes 2 and 3 are protected; a single chip is protected as the last one.
    auto isProtected = [n](int index) { return index == n - 1 || (n > 1 && index == n - 2); };
    double fixed = 0;
    struct Shrinkable {
        int index;
        double natural;
    };
    QList<Shrinkable> shrinkable;
    for (int i = 0; i < n; ++i) {
        const Component& component = components.at(i);
        // Room for a separator, counted for the same chips after which the view places one.
        if (i < n - 1 && component.kind != Component::Kind::collapsedToggle)
            fixed += 13;
        switch (component.kind) {
        case Component::Kind::home:
            fixed += 26;
            break;
        case Component::Kind::collapsedToggle:
            fixed += 24;
            break;
        case Component::Kind::normal: {
            // The 12 is the chip's width beyond its text; it is taken off again before the name is
            // cut.
            const double natural = measure(component.name) + 12;
            if (isProtected(i))
                fixed += natural;
            else
                shrinkable.append({i, natural});
        }
        }
    }
    if (shrinkable.isEmpty())
        return {};
    double total = 0;
    for (const Shrinkable& chip : shrinkable)
        total += chip.natural;
    const double avail = width - fixed - 6;
    if (total <= avail)
        return {};

    QHash<int, double> allocation;
    double budget = std::max(avail, 0.0);
    QList<Shrinkable> remaining = shrinkable;
    // Each round offers an equal share: chips that need less keep their natural width and leave
    // the rest to the others. With a budget of 200 and widths 40, 100 and 150 the share is 66.7,
    // so 40 is settled; the remaining 160 offers 80 each, neither chip fits, and both get 80. A
    // round that settles no chip ends the loop.
    while (!remaining.isEmpty()) {
        const double share = budget / double(remaining.size());
        QList<Shrinkable> next;
        for (const Shrinkable& chip : remaining) {
            if (chip.natural <= share) {
                allocation.insert(chip.index, chip.natural);
                budget -= chip.natural;
            } else {
                next.append(chip);
            }
        }
        if (next.size() == remaining.size()) {
            for (const Shrinkable& chip : next)
                allocation.insert(chip.index, share);
            break;
        }
        remaining = next;
    }
    QHash<int, QString> names;
    for (const Shrinkable& chip : shrinkable) {
        const double allocated = allocation.value(chip.index, chip.natural);
        // Only chips that got less than their natural width have an entry, so a caller falls back
        // to the full name for the others.
        if (allocated < chip.natural)
            names.insert(chip.index,
                         middleTruncate(components.at(chip.index).name, allocated - 12, measure));
    }
    return names;
}

QString middleTruncate(const QString& text, double width,
                       const std::function<double(const QString&)>& measure)
{
    if (measure(text) <= width)
        return text;
    const QStringList characters = graphemes(text);
    // With fewer than three characters there is no middle to take out, so the text comes back
    // whole even when it is too wide.
    if (characters.size() < 3)
        return text;
    const QString ellipsis(QChar(0x2026));
    // `keep` counts the characters left, and the front gets the odd one: "abcdef" is tried as
    // "abc…ef", "ab…ef", "ab…f", "a…f" and "a…".
    for (qsizetype keep = characters.size() - 1; keep >= 1; --keep) {
        const QString candidate = characters.mid(0, (keep + 1) / 2).join(QString()) + ellipsis
                                  + characters.mid(characters.size() - keep / 2).join(QString());
        if (measure(candidate) <= width)
            return candidate;
    }
    // Not even one character fits beside the ellipsis; the result may still be wider than `width`.
    return ellipsis;
}

} // namespace PathBarComponents
