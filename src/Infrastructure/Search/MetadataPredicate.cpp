#include "Infrastructure/Search/MetadataPredicate.h"

#include "Infrastructure/Search/MetadataRecord.h"

#include <QRegularExpression>

namespace {

MetadataPredicate leaf(MetadataPredicate::Kind kind, const QString& text = {},
                       const QDateTime& date = {})
{
    MetadataPredicate predicate;
    predicate.kind = kind;
    predicate.text = text;
    predicate.date = date;
    return predicate;
}

bool likeMatches(const QString& pattern, const QString& foldedName)
{
    const QString folded = MetadataRecord::fold(pattern);
    // The one shape the engine builds ("*.ext") needs no expression.
    const QStringView tail = QStringView(folded).mid(1);
    if (folded.startsWith(u'*') && !tail.contains(u'*') && !tail.contains(u'?'))
        return foldedName.endsWith(tail);
    QString expression;
    for (const QChar character : folded) {
        if (character == u'*')
            expression += QLatin1String(".*");
        else if (character == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(character));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression))
        .match(foldedName)
        .hasMatch();
}

} // namespace

MetadataPredicate MetadataPredicate::displayNameContains(const QString& text)
{
    return leaf(Kind::displayNameContains, MetadataRecord::fold(text));
}

MetadataPredicate MetadataPredicate::contentTypeTreeEquals(const QString& identifier)
{
    return leaf(Kind::contentTypeTreeEquals, identifier);
}

MetadataPredicate MetadataPredicate::fileNameLike(const QString& pattern)
{
    return leaf(Kind::fileNameLike, pattern);
}

MetadataPredicate MetadataPredicate::contentChangeOnOrAfter(const QDateTime& bound)
{
    return leaf(Kind::contentChangeOnOrAfter, {}, bound);
}

MetadataPredicate MetadataPredicate::contentChangeBefore(const QDateTime& bound)
{
    return leaf(Kind::contentChangeBefore, {}, bound);
}

MetadataPredicate MetadataPredicate::hasUserTags()
{
    return leaf(Kind::hasUserTags);
}

MetadataPredicate MetadataPredicate::andOf(std::vector<MetadataPredicate> operands)
{
    MetadataPredicate predicate = leaf(Kind::andOf);
    predicate.operands = std::move(operands);
    return predicate;
}

MetadataPredicate MetadataPredicate::orOf(std::vector<MetadataPredicate> operands)
{
    MetadataPredicate predicate = leaf(Kind::orOf);
    predicate.operands = std::move(operands);
    return predicate;
}

bool MetadataPredicate::matches(MetadataRecord& record) const
{
    switch (kind) {
    case Kind::displayNameContains:
        return record.foldedName().contains(text);
    case Kind::contentTypeTreeEquals:
        return record.contentTypeTree().contains(text);
    case Kind::fileNameLike:
        return likeMatches(text, record.foldedName());
    case Kind::contentChangeOnOrAfter: {
        const std::optional<QDateTime>& changed = record.contentChangeDate();
        return changed && *changed >= date;
    }
    case Kind::contentChangeBefore: {
        const std::optional<QDateTime>& changed = record.contentChangeDate();
        return changed && *changed < date;
    }
    case Kind::hasUserTags:
        return record.hasUserTags();
    case Kind::andOf:
        for (const MetadataPredicate& operand : operands) {
            if (!operand.matches(record))
                return false;
        }
        return true;
    case Kind::orOf:
        for (const MetadataPredicate& operand : operands) {
            if (operand.matches(record))
                return true;
        }
        return false;
    }
    return false;
}
