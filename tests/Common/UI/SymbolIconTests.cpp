#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/TrayFavorite.h"
#include "Domain/Models/FootprintKind.h"
#include "Features/Deck/Views/FolderEditSheet.h"
#include "Features/Deck/Views/RemoteConnectionsChip.h"
#include "Features/RemoteBrowser/ViewModels/RemotePanelText.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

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

namespace {

// The symbol names the sources hand to icons: the literals on lines that name a symbol or build
// an icon, a chip, a label, a button, a row or a menu command. Localisation keys are left out.
QSet<QString> symbolsInSources()
{
    QSet<QString> keys;
    for (const QFileInfo& table :
         QDir(TestSupport::sourcePath("resources/i18n/en")).entryInfoList({"*.json"})) {
        QFile file(table.filePath());
        if (file.open(QIODevice::ReadOnly))
            for (const QString& key : QJsonDocument::fromJson(file.readAll()).object().keys())
                keys.insert(key);
    }
    EXPECT_FALSE(keys.isEmpty());
    // Texts on such lines that are no symbols: a property name, a colour's raw name, a unit.
    const QSet<QString> notSymbols{"symbol", "system", "px"};
    static const QRegularExpression context(
        QStringLiteral("[Ss]ymbol|icon\\(|Icon\\(|command\\(|Chip\\(|Label\\(|Button\\(|Row\\("));
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(\\.[a-z0-9]+)*)\""));
    QSet<QString> symbols;
    QDirIterator sources(TestSupport::sourcePath("src"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            if (!context.match(line).hasMatch())
                continue;
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const QString name = match.next().captured(1);
                if (!keys.contains(name) && !notSymbols.contains(name))
                    symbols.insert(name);
            }
        }
    }
    return symbols;
}

} // namespace

TEST(SymbolIcon, EverySymbolTheAppUsesHasAnIcon)
{
    QSet<QString> used = symbolsInSources();
    // Symbols kept in tables rather than written beside an icon call.
    for (const QString& symbol : FolderEditSheet::availableSymbols())
        used.insert(symbol);
    for (TrayFavorite favorite : allTrayFavorites)
        used.insert(TrayFavorites::symbol(favorite));
    for (const char* protocol : {"sftp", "ftp", "ftps", "s3"}) {
        used.insert(RemotePanelText::protocolSymbol(QString::fromLatin1(protocol)));
        used.insert(RemoteConnectionsChip::protocolLook(QString::fromLatin1(protocol)).symbol);
    }
    for (int kind = int(FootprintKind::move); kind <= int(FootprintKind::convertImage); ++kind)
        used.insert(icon(FootprintKind(kind)));
    for (const char* chip : {"star.fill", "clock", "globe", "plus"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(chip))) << chip;

    QStringList missing;
    for (const QString& symbol : std::as_const(used))
        if (SymbolIcon::icon(symbol).isNull())
            missing << symbol;
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    // Without any icon theme each of them is still drawn.
    for (const QString& symbol : SymbolIcon::knownSymbols())
        EXPECT_FALSE(SymbolIcon::icon(symbol).pixmap(16, 16).toImage().isNull())
            << symbol.toStdString();
}
