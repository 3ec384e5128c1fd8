#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class TransferCenter;
class TransferProgressWindowController;

// Tells the progress window's controller about the queue while the main window is on screen:
// once when made, then whenever the number of jobs or the first job's total changes. The main
// window makes one with its parent window. Main thread.
class TransferProgressWindowPresenter : public QObject {
    Q_OBJECT
public:
    TransferProgressWindowPresenter(TransferCenter* center, QObject* parent,
                                    TransferProgressWindowController* controller = nullptr);

private:
    void jobsChanged();
    void reportIfChanged();

    QPointer<TransferCenter> m_center;
    TransferProgressWindowController* m_controller = nullptr;
    QString m_lastKey;
    QMetaObject::Connection m_firstTotal;
};
