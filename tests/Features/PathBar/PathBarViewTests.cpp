#include "Features/PathBar/Views/PathBarView.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PathBarView, ChipsNavigateAndTheToggleExpands)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->filePath(QStringLiteral("defaults.json")));
    QList<QUrl> navigated;
    int wentUp = 0;
    PathBarView bar(
        {[&] { ++wentUp; }, [&](const QUrl& url) { navigated.append(url); }, {}, {}, {}}, defaults);
    bar.resize(800, 28);
    bar.show();
    bar.setUrl(QUrl::fromLocalFile("/usr/share/doc"));
    EXPECT_EQ(bar.displayedNames().mid(1), QStringList({"usr", "share", "doc"}));

    // A chip click navigates, and the bar may rebuild under its own click.
    auto chips = bar.findChildren<QToolButton*>();
    for (QToolButton* chip : chips) {
        if (chip->text() == "share") {
            QObject::connect(chip, &QToolButton::clicked, &bar,
                             [&] { bar.setUrl(QUrl::fromLocalFile("/usr/share")); });
            QTest::mouseClick(chip, Qt::LeftButton);
            break;
        }
    }
    EXPECT_EQ(navigated, QList<QUrl>({QUrl::fromLocalFile("/usr/share")}));
    QTest::qWait(1);

    bar.setUrl(QUrl::fromLocalFile(PathBarView::homeURL().toLocalFile() + "/Documents"));
    ASSERT_EQ(bar.components().first().kind, PathBarComponents::Component::Kind::collapsedToggle);
    bar.setExpanded(true);
    EXPECT_EQ(bar.components().first().kind, PathBarComponents::Component::Kind::normal);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_FALSE(bar.isExpanded());

    bar.setUrl(std::nullopt);
    EXPECT_TRUE(bar.components().isEmpty());
    EXPECT_TRUE(bar.displayedNames().isEmpty());
}
