#include "Domain/Models/FileTag.h"

TagColor FileTag::color() const
{
    using L1 = QLatin1StringView;
    static const struct {
        L1 name;
        TagColor color;
    } table[] = {
        {L1("Red"), TagColor::red},       {L1("Orange"), TagColor::orange},
        {L1("Yellow"), TagColor::yellow}, {L1("Green"), TagColor::green},
        {L1("Blue"), TagColor::blue},     {L1("Purple"), TagColor::purple},
        {L1("Gray"), TagColor::gray},
    };
    for (const auto& entry : table) {
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.color;
    }
    return TagColor::secondary;
}

const QList<FileTag>& FileTag::standardColors()
{
    static const QList<FileTag> tags{
        {QStringLiteral("Red")},  {QStringLiteral("Orange")}, {QStringLiteral("Yellow")},
        {QStringLiteral("Green")}, {QStringLiteral("Blue")},  {QStringLiteral("Purple")},
        {QStringLiteral("Gray")},
    };
    return tags;
}
