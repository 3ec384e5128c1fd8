/*
 * Checks how text is split into lines and shortened with an ellipsis, first through the static
 * elidedLines and then through a label's height. Widths are measured with the same default font
 * that does the layout, so the tests do not depend on its size.
 */
#include "Common/UI/ElidedLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(ElidedLabel, CutsANameInTheMiddleKeepingItsExtension)
{
    const QString name = QStringLiteral("a-very-long-file-name-that-does-not-fit-anywhere.pdf");
    const QFont font;
    // Half the full width forces a cut, whatever the font.
    const int width = QFontMetrics(font).horizontalAdvance(name) / 2;
    const QStringList lines = ElidedLabel::elidedLines(name, font, width, 1, Qt::ElideMiddle);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith("a-very")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(".pdf")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QChar(0x2026)));
}

TEST(ElidedLabel, WrapsToAtMostTheLineLimitAndCutsTheLastLine)
{
    const QFont font;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven "
                                        "twelve thirteen fourteen fifteen sixteen");
    // Room for about three words, so sixteen words cannot fit on two lines and the second must end
    // in an ellipsis.
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("one two three"));
    const QStringList two = ElidedLabel::elidedLines(text, font, width, 2, Qt::ElideRight);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.first().startsWith("one"));
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(ElidedLabel::elidedLines(QStringLiteral("short"), font, 500, 2, Qt::ElideRight),
              QStringList{"short"});
    EXPECT_TRUE(ElidedLabel::elidedLines({}, font, 500, 2, Qt::ElideRight).isEmpty());

    ElidedLabel label(text);
    label.setMaxLines(2);
    EXPECT_TRUE(label.hasHeightForWidth());
    // The text would need more lines, but the limit caps the height at two.
    EXPECT_EQ(label.heightForWidth(width), 2 * label.fontMetrics().lineSpacing());
}
