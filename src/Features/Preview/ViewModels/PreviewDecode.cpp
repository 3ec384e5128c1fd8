#include "Features/Preview/ViewModels/PreviewDecode.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace PreviewDecode {

namespace {

// Apart from the shared pool: a preview waiting for its turn never holds up other work.
QThreadPool& pool()
{
    static QThreadPool decodes;
    static const bool configured = [] {
        decodes.setMaxThreadCount(kConcurrentDecodes);
        decodes.setObjectName(QStringLiteral("co.quenby.Tessaplume.previewDecode"));
        return true;
    }();
    Q_UNUSED(configured);
    return decodes;
}

} // namespace

Wanted makeWanted()
{
    return std::make_shared<std::atomic<bool>>(true);
}

QFuture<std::optional<QImage>> run(Wanted wanted, std::function<std::optional<QImage>()> work)
{
    return QtConcurrent::run(&pool(), [wanted = std::move(wanted), work = std::move(work)] {
        return wanted->load() ? work() : std::nullopt;
    });
}

bool waitForDone(int msecs)
{
    return pool().waitForDone(msecs);
}

} // namespace PreviewDecode
