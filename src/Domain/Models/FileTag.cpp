#include "Domain/Models/FileTag.h"

TagColor FileTag::color() const
{
    static const struct {
        QLatin1StringView name;
        TagColor color;
    } table[] = {
        {QLatin1StringView("Red"), TagColor::red},       {QLatin1StringView("Orange"), TagColor::orange},
        {QLatin1StringView("Yellow"), TagColor::yellow}, {QLatin1StringView("Green"), TagColor::green},
        {QLatin1StringView("Blue"), TagColor::blue},     {QLatin1StringView("Purple"), TagColor::purple},
        {QLatin1StringView("Gray"), TagColor::gray},
    };
    for (const auto& entry : table) {
        if (name == entry.name)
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
