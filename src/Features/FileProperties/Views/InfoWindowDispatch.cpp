/*
 * Chooses how information about a selection is opened. Up to kAskAbove items get a window each
 * straight away; a larger selection first raises a question offering one summary window, a window
 * per item, or nothing. The individual windows go through the shared controller in batches spread
 * over the event loop, while the summary needs whole items and so looks the URLs up in the
 * displayed list.
 */
#include "Features/FileProperties/Views/InfoWindowDispatch.h"

#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Support/Localization.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/RightSidebar/Views/SelectionSummaryWindow.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// Windows opened per turn of the event loop when the user asked for one per item, so the app
// keeps answering while hundreds open.
constexpr int kWindowsPerTurn = 8;

// Opens the first batch and queues itself for the rest: 20 URLs open as 8, 8 and 4 over three
// turns. A URL listed twice only raises the window it already has.
void openWindows(QList<QUrl> urls)
{
    const qsizetype now = std::min<qsizetype>(kWindowsPerTurn, urls.size());
    for (qsizetype i = 0; i < now; ++i)
        FilePropertiesWindowController::shared().show(urls.at(i));
    urls.remove(0, now);
    // A zero timeout runs once the events already waiting have been handled. The callback owns the
    // remaining list, so nothing of the caller has to stay alive.
    if (!urls.isEmpty())
        QTimer::singleShot(0, [urls = std::move(urls)] { openWindows(urls); });
}

// The displayed items of `urls`, in display order, in one pass over `displayed`.
QList<FileItem> itemsOf(const QList<QUrl>& urls, const QList<FileItem>& displayed)
{
    // Built once, so each displayed item costs one lookup; URLs that aren't displayed yield no
    // item.
    const FileItemUrlSet wanted(QSet<QUrl>(urls.cbegin(), urls.cend()));
    QList<FileItem> items;
    for (const FileItem& item : displayed) {
        if (wanted.contains(item))
            items.append(item);
    }
    return items;
}

} // namespace

namespace InfoWindowDispatch {

void show(const QList<QUrl>& urls, const QList<FileItem>& displayed, QWidget* window)
{
    if (urls.isEmpty())
        return;
    // Exactly kAskAbove items still open without a question.
    if (urls.size() <= kAskAbove) {
        openWindows(urls);
        return;
    }
    const QString count = L10n::count(urls.size());
    auto* box = new QMessageBox(QMessageBox::Question, L10n::text("get_info.many.title"),
                                L10n::format(QStringLiteral("get_info.many.message %lld"), {count}),
                                QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("manyInfoWindowsQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(L10n::format(QStringLiteral("get_info.many.hint %lld"), {count}));
    QPushButton* summary =
        box->addButton(L10n::text("get_info.many.summary"), QMessageBox::AcceptRole);
    summary->setObjectName(QStringLiteral("summary"));
    QPushButton* each = box->addButton(
        L10n::format(QStringLiteral("get_info.many.each %lld"), {count}), QMessageBox::ActionRole);
    each->setObjectName(QStringLiteral("each"));
    box->addButton(L10n::text("common.cancel"), QMessageBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    box->setDefaultButton(summary);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The lists are captured by value because show() has returned long before an answer comes.
    // Cancel matches neither button, so nothing opens.
    QObject::connect(box, &QMessageBox::finished, box, [box, summary, each, urls, displayed] {
        if (box->clickedButton() == summary)
            SelectionSummaryWindow::open(itemsOf(urls, displayed));
        else if (box->clickedButton() == each)
            openWindows(urls);
    });
    // Returns at once instead of running a nested event loop; the answer arrives through the
    // handler above.
    box->open();
}

} // namespace InfoWindowDispatch
