// Feeds arbitrary bytes to the import of a theme bundle, as a file "theme.tessaplumetheme". An
// import either fails with the archiver's own errors or gives only valid settings and image
// files inside its extraction folder; it writes nowhere else.

#include "FuzzSupport.h"

#include "Infrastructure/Persistence/ThemeBundleArchiver.h"

#include <QDir>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = freshFolder(QStringLiteral("theme"));
    const QString bundle = folder + QStringLiteral("/theme.tessaplumetheme");
    const QString extraction = folder + QStringLiteral("/extracted");
    QDir().mkpath(extraction);
    writeFile(bundle, bytes(data, size));

    try {
        const ThemeBundleArchiver::ImportResult result =
            ThemeBundleArchiver::readBundleNow(bundle, extraction);
        QStringList rejected;
        require(result.settings.checked(&rejected) == result.settings && rejected.isEmpty(),
                "imported settings are all valid");
        for (const QString& image : result.imageFiles) {
            require(image.startsWith(extraction + QStringLiteral("/images/"))
                        && QFileInfo(image).isFile(),
                    "an imported image is a file in the extraction folder");
        }
    } catch (const AppError&) {
    }
    require(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                == QStringList({QStringLiteral("extracted"), QStringLiteral("theme.tessaplumetheme")}),
            "an import writes only into its extraction folder");
    return 0;
}
