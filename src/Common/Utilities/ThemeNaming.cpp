/*
 * Cleans typed and imported theme names with string rules that keep no state. Both cleaners
 * replace separators and then cut by whole graphemes, while isSafeName is a separate check the
 * caller still has to make.
 */
#include "Common/Utilities/ThemeNaming.h"

#include <QTextBoundaryFinder>

namespace {

bool isControl(QChar character)
{
    return character.category() == QChar::Other_Control;
}

QString dashedSeparators(QString text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QLatin1Char(':'), QLatin1Char('-'));
    return text;
}

// The first `count` user-perceived characters of `text`.
QString leftCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

} // namespace

namespace ThemeNaming {

bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')))
        return false;
    if (std::any_of(name.cbegin(), name.cend(), isControl))
        return false;
    // The limit counts encoded bytes, not characters: 100 "é" take 200 bytes and pass, 101 fail.
    return name.toUtf8().size() <= maxNameBytes;
}

QString truncatedToBytes(const QString& text, qsizetype maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (text.left(next).toUtf8().size() > maxBytes)
            break;
        // `end` is the last boundary that still fits. With maxBytes 4, "aéé" (5 bytes) is cut to
        // "aé" (3 bytes).
        end = next;
    }
    return text.left(end);
}

QString cleanedTypedName(const QString& typed)
{
    // The second trim removes a space the cut may leave at the end. Leading dots and control
    // characters survive, so the result can still fail isSafeName.
    return truncatedToBytes(dashedSeparators(typed.trimmed()), maxNameBytes).trimmed();
}

QString importBaseName(const QString& raw, const QString& defaultName)
{
    QString name = dashedSeparators(raw.trimmed());
    name.removeIf(isControl);
    const auto stripLeadingDots = [](QString text) {
        while (text.startsWith(QLatin1Char('.')))
            text = text.mid(1).trimmed();
        return text;
    };
    name = stripLeadingDots(name);
    // Dots are stripped again because trimming can expose one: U+0001 followed by " .x" becomes "
    // .x", then ".x", then "x".
    name = stripLeadingDots(truncatedToBytes(leftCharacters(name, 200), maxNameBytes).trimmed());
    const bool hasLetterOrDigit =
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    return hasLetterOrDigit ? name : defaultName;
}

} // namespace ThemeNaming
