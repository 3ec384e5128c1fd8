#include "App/AppStartup.h"
#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every localisation key the code names: the first argument of each text lookup that has a
// key's shape ("area.name", lower case, dotted, optionally followed by its placeholders; a
// lookup of a bare pattern such as "%lld" is its own text), and every other literal of that
// shape in a key family ("area.group.") that the lookups use, which catches
// the keys held in tables and returned by errors.
QMap<QString, QString> keysInSources(const QString& root)
{
    static const QRegularExpression lookup(
        QStringLiteral(R"re(L10n::(?:text|format)\(\s*(?:QStringLiteral\(\s*)?"([^"]+)")re"));
    static const QRegularExpression literal(QStringLiteral(R"re("([^"\s]+(?: %[^"\s]+)*)")re"));
    static const QRegularExpression keyShape(
        QStringLiteral(R"re(^[a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+(?: %(?:@|lld|ld|d))*$)re"));
    const auto family = [](const QString& key) { return key.section(u'.', 0, 1) + u'.'; };
    QMap<QString, QString> direct;
    QMap<QString, QString> literals;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString where = path.mid(root.size() + 1);
        for (auto match = lookup.globalMatch(text); match.hasNext();) {
            const QString key = match.next().captured(1);
            if (keyShape.match(key).hasMatch())
                direct.insert(key, where);
        }
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString candidate = match.next().captured(1);
            if (keyShape.match(candidate).hasMatch())
                literals.insert(candidate, where);
        }
    }
    QSet<QString> families;
    for (auto it = direct.cbegin(); it != direct.cend(); ++it)
        families.insert(family(it.key()));
    for (auto it = literals.cbegin(); it != literals.cend(); ++it) {
        if (families.contains(family(it.key())) && it.key().count(u'.') >= 2)
            direct.insert(it.key(), it.value());
    }
    return direct;
}

} // namespace

TEST(LocalizationKeys, EveryKeyTheCodeLooksUpHasAnEnglishText)
{
    AppStartup::prepareServices();
    const QMap<QString, QString> keys = keysInSources(TestSupport::sourcePath("src"));
    ASSERT_GT(keys.size(), 300) << "the sources were not found";
    QStringList missing;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (L10n::text(it.key()) == it.key())
            missing.append(it.key() + QStringLiteral("  (") + it.value() + u')');
    }
    EXPECT_TRUE(missing.isEmpty()) << "keys without an English text:\n"
                                   << missing.join(u'\n').toStdString();
}
