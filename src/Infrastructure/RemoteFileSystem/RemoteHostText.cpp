/*
 * Cuts white space and control characters off both ends of a text; blanks inside it stay, and a
 * text of nothing else comes back empty.
 */
#include "Infrastructure/RemoteFileSystem/RemoteHostText.h"

namespace {

bool isTrimmable(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

namespace RemoteHostText {

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmable(text.at(start)))
        ++start;
    while (end > start && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace RemoteHostText
