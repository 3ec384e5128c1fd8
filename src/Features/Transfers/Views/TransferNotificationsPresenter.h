#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;
class TransferCenter;
struct TransferPresentation;

// Shows the transfer centre's current presentation (a name conflict, an end-of-job summary or an
// error note) as one window-modal sheet over `window`, the next one as soon as the shown one is
// answered or dismissed. It keeps no queue of its own: the sheet is keyed by the presentation's
// id, so a new id replaces the sheet and none closes it.
//
// While it exists the centre has a conflict presenter; when it goes, a pending conflict is
// answered "keep both" for all, so no job waits on a dialog nobody can see. The main window makes
// one with its window while its content is on screen. Main thread.
class TransferNotificationsPresenter : public QObject {
    Q_OBJECT
public:
    TransferNotificationsPresenter(TransferCenter* center, QWidget* window);
    ~TransferNotificationsPresenter() override;

    // The sheet on screen, or null.
    QDialog* sheet() const { return m_sheet; }
    // The id of the presentation it shows, or "".
    QString shownID() const { return m_shownID; }

private:
    void scheduleEvaluation();
    void evaluate();
    QDialog* makeSheet(const TransferPresentation& presentation);
    void closeSheet();

    QPointer<TransferCenter> m_center;
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_sheet;
    QString m_shownID;
    bool m_evaluationPending = false;
};
