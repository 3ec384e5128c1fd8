#include "Common/UI/AppFont.h"

#include <QFontDatabase>

namespace AppFont {

QFont font(const QString& family, double pointSize, QFont::Weight weight)
{
    QFont font =
        family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace AppFont
