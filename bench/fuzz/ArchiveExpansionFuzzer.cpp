// Feeds arbitrary bytes to the expansion of a ZIP archive, as a file "archive.zip". Whatever the
// archive holds, an expansion writes only inside its new folder beside the archive, and one that
// fails leaves nothing behind.

#include "FuzzSupport.h"

#include "Infrastructure/FileSystem/ArchiveService.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The archive's folder sits one level down, so an entry that climbs out of it shows.
    const QString outer = freshFolder(QStringLiteral("expansion"));
    const QString folder = outer + QStringLiteral("/inside");
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("/archive.zip");
    writeFile(archive, bytes(data, size));

    bool expanded = false;
    try {
        // Waited for first: Qt 6.4's result() checks for an error before it takes the future's
        // lock, and when the expansion fails just then, it reads a result that was never stored.
        QFuture<QUrl> expansion = ArchiveService::expand(QUrl::fromLocalFile(archive));
        expansion.waitForFinished();
        const QUrl result = expansion.result();
        require(result == QUrl::fromLocalFile(folder + QStringLiteral("/archive")),
                "the archive expands into a new folder named after it");
        expanded = true;
    } catch (const std::exception&) {
    }
    const QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden
                                                      | QDir::System | QDir::NoDotAndDotDot);
    require(beside == (expanded ? QStringList{QStringLiteral("archive"), QStringLiteral("archive.zip")}
                                : QStringList{QStringLiteral("archive.zip")}),
            "an expansion writes only into its folder, and a failed one leaves nothing");
    require(tree(outer).filter(QRegularExpression(QStringLiteral("^inside(/|$)"))).size()
                == tree(outer).size(),
            "nothing is written beside the archive's folder");
    return 0;
}
