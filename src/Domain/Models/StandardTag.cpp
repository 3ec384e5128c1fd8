/*
 * Maps the standard colour tags between index and name, in the user's language and in English. The
 * user-language names live in one process-wide list guarded by a read-write lock;
 * loadLocalizedNames builds that list and hands it to setLocalizedNames, which normalises and
 * stores it. Lookups try the list first and fall back to the fixed English table, so they also
 * work before anything is loaded.
 */
#include "Domain/Models/StandardTag.h"

#include "Domain/Support/Localization.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

QReadWriteLock& namesLock()
{
    static QReadWriteLock lock;
    return lock;
}

// Kept in canonical composed form so that lookups compare canonically equivalent texts equal.
QStringList& storedNames()
{
    static QStringList names;
    return names;
}

QString canonical(const QString& text)
{
    // Text made only of ASCII is already in composed form, so normalising is skipped for it.
    // Otherwise "e" followed by U+0301 becomes the single character U+00E9.
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

} // namespace

const std::array<QString, 8>& StandardTag::englishNames()
{
    static const std::array<QString, 8> names{
        QString(),           QStringLiteral("Gray"),   QStringLiteral("Green"),
        QStringLiteral("Purple"), QStringLiteral("Blue"), QStringLiteral("Yellow"),
        QStringLiteral("Red"),    QStringLiteral("Orange"),
    };
    return names;
}

void StandardTag::loadLocalizedNames()
{
    static const char* const keys[] = {
        "tags.label.none",   "tags.label.gray", "tags.label.green", "tags.label.purple",
        "tags.label.blue",   "tags.label.yellow", "tags.label.red", "tags.label.orange",
    };
    QStringList names;
    for (int index = 0; index < 8; ++index) {
        const QString text = L10n::text(keys[index]);
        // A lookup that returns the key itself counts as a missing translation. Position 0 needs
        // its own fallback because its English entry is empty.
        if (text != QLatin1String(keys[index]))
            names.append(text);
        else
            names.append(index == 0 ? QStringLiteral("None") : englishNames()[index]);
    }
    setLocalizedNames(names);
}

void StandardTag::setLocalizedNames(const QStringList& names)
{
    QStringList normalized;
    normalized.reserve(names.size());
    for (const QString& name : names)
        normalized.append(canonical(name));
    // Normalising is done before the lock is taken, so readers wait only for the assignment.
    QWriteLocker locker(&namesLock());
    storedNames() = normalized;
}

QStringList StandardTag::localizedNames()
{
    QReadLocker locker(&namesLock());
    return storedNames();
}

std::optional<int> StandardTag::colorIndex(const QString& name)
{
    // Stored names are already composed, so the argument must be brought to the same form before
    // comparing.
    const QString key = canonical(name);
    {
        QReadLocker locker(&namesLock());
        // The first equal entry decides; the no-colour label and entries past 7 do not count.
        const QStringList& names = storedNames();
        for (qsizetype position = 0; position < names.size(); ++position) {
            if (names.at(position).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            if (position >= 1 && position <= 7)
                return int(position);
            // A match at position 0 or past 7 ends this search but not the function: the English
            // names are still tried. With "Rot" stored at 6, "rot" gives 6 here and "red" gives 6
            // from the English table.
            break;
        }
    }
    const auto& english = englishNames();
    for (int index = 1; index < int(english.size()); ++index) {
        if (english[index].compare(key, Qt::CaseInsensitive) == 0)
            return index;
    }
    return std::nullopt;
}

QString StandardTag::localizedName(int colorIndex)
{
    if (colorIndex < 1 || colorIndex > 7)
        return QString();
    {
        QReadLocker locker(&namesLock());
        const QStringList& names = storedNames();
        // The list can be shorter than eight entries or hold empty ones, as setLocalizedNames
        // accepts it unchecked.
        if (colorIndex < names.size() && !names.at(colorIndex).isEmpty())
            return names.at(colorIndex);
    }
    return englishNames()[colorIndex];
}
