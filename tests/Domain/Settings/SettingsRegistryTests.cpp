/*
 * Guards the table of settings in two ways. The first test walks every descriptor and checks that
 * its key is unique, that lookup finds it, and that its default value fits the rules of its kind.
 * The second reads the source tree as text and reports any quoted word equal to a registered key
 * outside the registry's own files. Both take their keys from the registry at run time, so a newly
 * added setting is covered without editing the tests.
 */
#include "Domain/Settings/SettingsRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString sourceRoot()
{
    return TestSupport::sourcePath(QStringLiteral("src"));
}

TEST(SettingsRegistryTest, KeysAreUniqueAndDefaultsFitTheirRules)
{
    QSet<QString> keys;
    for (const SettingDescriptor* setting : SettingsRegistry::all()) {
        // Converted once because the failure messages below stream a std::string.
        const std::string key = setting->key.toStdString();
        EXPECT_FALSE(keys.contains(setting->key)) << "duplicate " << key;
        keys.insert(setting->key);
        // Compares pointers, so lookup must return the very descriptor from the list and not an
        // equal copy.
        EXPECT_EQ(SettingsRegistry::find(setting->key), setting) << key;
        switch (setting->kind) {
        case SettingKind::flag:
            EXPECT_EQ(setting->defaultValue.typeId(), QMetaType::Bool) << key;
            break;
        case SettingKind::number:
            // The stored type must be double itself. A default written as the integer 2 would
            // convert to a number without trouble but fails here.
            EXPECT_EQ(setting->defaultValue.typeId(), QMetaType::Double) << key;
            EXPECT_LT(setting->minimum, setting->maximum) << key;
            EXPECT_GE(setting->defaultValue.toDouble(), setting->minimum) << key;
            EXPECT_LE(setting->defaultValue.toDouble(), setting->maximum) << key;
            break;
        case SettingKind::choice:
            // A choice's default must be one of its own listed options.
            EXPECT_TRUE(setting->choices.contains(setting->defaultValue.toString())) << key;
            break;
        case SettingKind::colour:
            EXPECT_EQ(setting->defaultValue.toString(), QStringLiteral("system")) << key;
            break;
        case SettingKind::text:
            EXPECT_EQ(setting->defaultValue.typeId(), QMetaType::QString) << key;
            break;
        }
        // A setting belongs to no page exactly when its label is empty. The one exception is
        // newTabStartBookmark: its key makes the right side false, so it must have a page whatever
        // its label holds.
        EXPECT_EQ(setting->page == SettingsPage::none,
                  QByteArray(setting->labelKey).isEmpty() && setting->key != "newTabStartBookmark")
            << key;
    }
    EXPECT_EQ(SettingsRegistry::find(QStringLiteral("noSuchSetting")), nullptr);
}

// A key spelled anywhere but the registry is a second place for that setting (and usually a
// second default). Comments may name keys.
TEST(SettingsRegistryTest, NoKeyIsSpelledOutsideTheRegistry)
{
    QSet<QString> keys;
    for (const SettingDescriptor* setting : SettingsRegistry::all())
        keys.insert(setting->key);
    // Matches a complete literal made of letters only. A key inside a longer string, or next to a
    // dot, digit or space, does not count.
    const QRegularExpression literal(QStringLiteral("\"([A-Za-z]+)\""));
    QStringList offenders;
    QDirIterator files(sourceRoot(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // The registry's own header and source must spell the keys, so they are skipped by path.
        if (path.contains(QStringLiteral("/Domain/Settings/SettingsRegistry")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        int lineNumber = 0;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            ++lineNumber;
            QString line = QString::fromUtf8(raw);
            // Cuts at the first "//" on the line, which is what lets comments name keys. Block
            // comments are not cut, so a quoted key inside one is reported.
            const qsizetype comment = line.indexOf(QStringLiteral("//"));
            if (comment >= 0)
                line.truncate(comment);
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const QString word = match.next().captured(1);
                // Offences are collected rather than asserted one by one, so a single run lists
                // every place as file, line and key.
                if (keys.contains(word))
                    offenders << QFileInfo(path).fileName() + u':' + QString::number(lineNumber)
                                     + u' ' + word;
            }
        }
    }
    // Without this floor, a wrong source root would scan nothing and the test would pass with an
    // empty list of offenders.
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

} // namespace
