#include "Common/UI/SymbolIcon.h"
#include "Domain/Models/FootprintKind.h"

#include <gtest/gtest.h>

TEST(SymbolIcon, EverySymbolOfTheQueueAndHistoryViewsHasAnIcon)
{
    for (const char* symbol :
         {"exclamationmark.triangle.fill", "checkmark.circle.fill",
          "arrow.uturn.forward.circle.fill", "xmark.circle", "tray", "arrow.left.arrow.right",
          "arrow.uturn.backward", "arrow.right.doc.on.clipboard", "doc.on.doc", "trash",
          "trash.slash", "pencil", "folder.badge.plus", "doc.badge.plus", "link", "archivebox",
          "wand.and.stars"})
        EXPECT_FALSE(SymbolIcon::icon(QString::fromLatin1(symbol)).isNull()) << symbol;
    // The history list shows each journal kind by its symbol.
    for (int kind = int(FootprintKind::move); kind <= int(FootprintKind::convertImage); ++kind)
        EXPECT_FALSE(SymbolIcon::icon(icon(FootprintKind(kind))).isNull()) << kind;
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol")).isNull());
}
