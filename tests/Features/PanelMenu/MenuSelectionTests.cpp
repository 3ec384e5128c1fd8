#include "Features/PanelMenu/ViewModels/MenuSelection.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data"));

QUrl urlOf(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral("/data/") + QString::fromUtf8(name));
}

QList<FileItem> listing(const QStringList& names)
{
    QList<FileItem> items;
    for (const QString& name : names) {
        FileItem item;
        item.setUrl(folder, name);
        items.append(item);
    }
    return items;
}

QString names(const std::vector<const FileItem*>& items)
{
    QStringList found;
    for (const FileItem* item : items)
        found.append(item->urlFileName());
    return found.join(u' ');
}

} // namespace

TEST(MenuSelection, TheViewsRowsServeOnlyWhileTheyHoldTheModelsSelection)
{
    const QList<FileItem> shown = listing({"a", "b", "c", "d", "e"});
    struct Case {
        const char* name;
        std::vector<MenuSelection::RowRange> rows;
        QSet<QUrl> ids;
        bool rowsServe;
        QString expected;
    };
    const Case cases[] = {
        {"ranges in any order, in display order",
         {{3, 4}, {0, 1}},
         {urlOf("a"), urlOf("b"), urlOf("d"), urlOf("e")},
         true,
         "a b d e"},
        {"rows of another selection of the same size",
         {{0, 1}},
         {urlOf("c"), urlOf("d")},
         false,
         "c d"},
        {"rows still of the previous, bigger selection", {{0, 4}}, {urlOf("e")}, false, "e"},
        {"overlapping ranges",
         {{0, 1}, {1, 1}},
         {urlOf("a"), urlOf("b"), urlOf("c")},
         false,
         "a b c"},
        {"rows past the listing", {{4, 5}}, {urlOf("e"), urlOf("f")}, false, "e"},
        {"no rows: the listing is walked", {}, {urlOf("b"), urlOf("elsewhere")}, false, "b"},
        {"nothing selected", {{2, 2}}, {}, false, ""},
    };
    for (const Case& c : cases) {
        const MenuSelection selection{shown, c.rows, c.ids};
        EXPECT_EQ(selection.rowItems().has_value(), c.rowsServe) << c.name;
        EXPECT_EQ(names(selection.items()), c.expected) << c.name;
    }
}
