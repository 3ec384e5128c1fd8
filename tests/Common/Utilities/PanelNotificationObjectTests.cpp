/*
 * Checks that unbox yields a panel only for an object made by box: a post without an object, one
 * with a UUID and one with the plain text "right" all give nullopt. The objects pass through a
 * real NotificationCenter, so they are tested as an observer receives them.
 */
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

TEST(PanelNotificationObject, OnlyABoxedPanelNamesAPanel)
{
    NotificationCenter center;
    QObject receiver;
    QList<std::optional<PanelID>> seen;
    center.addObserver(NotificationName::tessaplumeFileCopy, &receiver, [&](const Notification& n) {
        seen << PanelNotificationObject::unbox(n.object);
    });

    center.post(NotificationName::tessaplumeFileCopy, PanelNotificationObject::box(PanelID::right));
    center.post(NotificationName::tessaplumeFileCopy);
    center.post(NotificationName::tessaplumeFileCopy, QUuid::createUuid());
    center.post(NotificationName::tessaplumeFileCopy, QStringLiteral("right"));

    EXPECT_EQ(seen, (QList<std::optional<PanelID>>{PanelID::right, std::nullopt, std::nullopt,
                                                   std::nullopt}));
}

} // namespace
