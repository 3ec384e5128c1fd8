#pragma once

#include "Features/DragAndDrop/ViewModels/DirectSaveDrag.h"
#include "Features/RemoteBrowser/ViewModels/RemoteEntryTableModel.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QObject>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace RemoteBrowserTestSupport {

// Sees every drag the app starts. The offscreen platform ends a drag at once and Qt then deletes
// it; the recorder reads the drag's data just before that, where a drop target would read it,
// and may act as that target (`onDrop`).
class DragRecorder : public QObject {
public:
    struct Drag {
        QStringList formats;
        QList<QUrl> urls;
    };

    DragRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~DragRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    QList<Drag> drags;
    std::function<void(QMimeData&)> onDrop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        auto* drag = qobject_cast<QDrag*>(watched);
        if (!drag || !drag->mimeData())
            return false;
        QMimeData& data = *drag->mimeData();
        drags.append(
            {data.formats(), data.hasFormat("text/uri-list") ? data.urls() : QList<QUrl>()});
        if (onDrop)
            onDrop(data);
        return false;
    }
};

// A drop target that takes direct saves, as a file manager on X11 does: it reads the suggested
// name and names the place with `destination`.
struct DirectSaveTarget {
    struct State {
        std::optional<QByteArray> announced;
        std::optional<QByteArray> destination;
    };

    class Offer : public DirectSaveOffer {
    public:
        explicit Offer(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        bool announce(const QByteArray& fileName) override
        {
            m_state->announced = fileName;
            return true;
        }
        std::optional<QByteArray> destination() override { return m_state->destination; }

    private:
        std::shared_ptr<State> m_state;
    };

    DirectSaveTarget()
    {
        DirectSaveDrag::setOfferFactory([state = state] { return std::make_unique<Offer>(state); });
    }
    ~DirectSaveTarget() { DirectSaveDrag::setOfferFactory({}); }

    std::shared_ptr<State> state = std::make_shared<State>();
};

// Presses on the row `path` of `table` and moves past the drag distance with the button held,
// through the top-level window as the pointer would; the returned guard lets the button go.
inline auto pressAndDrag(RemoteFileTableView* table, const QString& path)
{
    QWidget* top = table->window();
    QWindow* handle = top->windowHandle();
    QPoint start;
    const RemoteEntryTableModel* model = table->entryModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, RemoteEntryTableModel::name);
        if (index.data(RemoteEntryTableModel::PathRole).toString() == path)
            start = table->viewport()->mapTo(top, table->visualRect(index).center());
    }
    const QPoint end = start + QPoint(QApplication::startDragDistance() + 12, 4);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, end);
    return qScopeGuard([handle, end] { QTest::mouseRelease(handle, Qt::LeftButton, {}, end); });
}

} // namespace RemoteBrowserTestSupport
