#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileNameFit.h"
#include "Infrastructure/Platform/NewFile.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/Platform/X11DirectSaveSource.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>

namespace {

DirectSaveDrop::SourceFactory& installedFactory()
{
    static DirectSaveDrop::SourceFactory factory;
    return factory;
}

QString failure(const QString& reason)
{
    return L10n::format(QStringLiteral("drop.data.write_failed %@"), {reason});
}

// The last component of what the source suggests, without control characters; the generic name
// when nothing usable is left ("", ".", "..").
QString safeName(const std::optional<QByteArray>& suggested)
{
    QString name = suggested ? QString::fromUtf8(*suggested) : QString();
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = L10n::text("drop.data.file_name");
    return FileNameFit::fit(name, QString());
}

// "<stem> <n>.<ext>" for the n-th try; the name itself for the first.
QString numbered(const QString& name, int number)
{
    if (number == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    return FileNameFit::fit(stem, u' ' + QString::number(number) + extension);
}

// The names in `folder` by their bytes, in the text form; none when it cannot be read.
QStringList entryNames(const QString& folder)
{
    QStringList names;
    try {
        for (const QByteArray& name : DirectoryEntries::names(FileNameBytes::fromText(folder)))
            names << FileNameBytes::toText(name);
    } catch (const std::exception&) {
    }
    return names;
}

// Moves what the source wrote into `folder`, each item under a free name.
DirectSaveDrop::Outcome placeAll(const QString& staging, const QString& folder)
{
    const QStringList names = entryNames(staging);
    if (names.isEmpty())
        return failure(L10n::text("drop.direct_save.nothing_arrived"));
    QList<QUrl> placed;
    for (const QString& name : names) {
        int error = EEXIST;
        QString target;
        for (int number = 1; error == EEXIST && number < 10'000; ++number) {
            target = QDir(folder).filePath(numbered(name, number));
            error = NoReplaceRename::rename(QDir(staging).filePath(name), target);
        }
        if (error != 0)
            return failure(NoReplaceRename::errorText(error));
        placed << QUrl::fromLocalFile(target);
    }
    return placed;
}

void removeStaging(const QString& staging)
{
    try {
        AtomicCopy::removeItem(staging);
    } catch (const std::exception& error) {
        AppLog::error(LogCategory::transfer,
                      QStringLiteral("Direct save: staging folder not removed: ")
                          + QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

namespace DirectSaveDrop {

void setSourceFactory(SourceFactory factory)
{
    installedFactory() = std::move(factory);
}

bool offers(const QMimeData& data)
{
    return data.hasFormat(QLatin1String(mimeType))
           && (installedFactory() || X11DirectSaveSource::isAvailable());
}

Outcome receive(const QMimeData& data, const QUrl& folder)
{
    std::shared_ptr<DirectSaveSource> source =
        installedFactory() ? installedFactory()(data) : X11DirectSaveSource::forDrop(data);
    if (!source)
        return failure(L10n::text("drop.direct_save.no_source"));
    // An outcome while this call runs is the drop's own; a later one is reported here.
    struct Start {
        bool returned = false;
        std::optional<Outcome> early;
    };
    auto start = std::make_shared<Start>();
    receive(std::move(source), folder, [start](const Outcome& outcome) {
        if (!start->returned) {
            start->early = outcome;
            return;
        }
        if (const QString* reason = std::get_if<QString>(&outcome)) {
            AppLog::error(LogCategory::transfer, QStringLiteral("Direct save failed: ") + *reason);
            if (TransferCenter* center = AppRuntime::transferCenter())
                center->reportError(*reason);
            return;
        }
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
    });
    start->returned = true;
    return start->early ? *start->early : Outcome(QList<QUrl>());
}

void receive(std::shared_ptr<DirectSaveSource> source, const QUrl& folder,
             std::function<void(const Outcome&)> done)
{
    const QString folderPath = QDir::cleanPath(folder.toLocalFile());
    const QString name = safeName(source->suggestedName());
    // Made for this drop alone and by this process alone: nothing else writes there.
    const QString staging = QDir(folderPath)
                                .filePath(QStringLiteral(".tessaplume-drop-")
                                          + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (::mkdir(FileNameBytes::fromText(staging).constData(), 0700) != 0)
        return done(failure(NoReplaceRename::errorText(errno)));
    const QString target = QDir(staging).filePath(name);
    // The source writes there itself: it gets the place's real bytes, percent-encoded.
    if (!source->offer(FileNameBytes::externalUrl(target).toEncoded())) {
        removeStaging(staging);
        return done(failure(L10n::text("drop.direct_save.no_source")));
    }
    // Whatever was placed leaves the staging folder empty; what could not be placed stays there
    // rather than being lost.
    const auto placeFromStaging = [staging, folderPath] {
        Outcome placed = placeAll(staging, folderPath);
        if (std::holds_alternative<QList<QUrl>>(placed))
            removeStaging(staging);
        return placed;
    };
    // `source` lives until its answer has come.
    source->requestAnswer([source, name, staging, target, done,
                           placeFromStaging](const QByteArray& answer) {
        AppLog::info(LogCategory::transfer, QStringLiteral("Direct save of '%1': answer '%2'")
                                                .arg(name, QString::fromLatin1(answer.left(1))));
        if (answer.startsWith('S'))
            return done(placeFromStaging());
        if (answer.startsWith('F')) {
            // The source cannot write there: it sends the bytes instead.
            source->requestFallbackData(
                [source, staging, target, done, placeFromStaging](const QByteArray& bytes) {
                    if (!bytes.isEmpty() && NewFile::write(target, bytes) == 0)
                        return done(placeFromStaging());
                    removeStaging(staging);
                    done(failure(L10n::text("drop.direct_save.failed")));
                });
            return;
        }
        if (answer.isEmpty() && !entryNames(staging).isEmpty()) {
            // No answer while the source has begun writing: it may still be at work, so what it
            // wrote stays where it is.
            return done(failure(L10n::format(QStringLiteral("drop.direct_save.unconfirmed %@"),
                                             {QFileInfo(staging).fileName()})));
        }
        removeStaging(staging);
        done(failure(L10n::text("drop.direct_save.failed")));
    });
}

} // namespace DirectSaveDrop
