#include "Common/UI/DamagedStateNoticeBox.h"

#include "Infrastructure/Platform/DamagedStateNotices.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

const QString separator = QStringLiteral("\n\n");

} // namespace

DamagedStateNoticeBox::DamagedStateNoticeBox(QWidget& fallback)
    : QObject(&fallback)
    , m_fallback(fallback)
{
    DamagedStateNotices& notices = DamagedStateNotices::shared();
    connect(&notices, &DamagedStateNotices::added, this, &DamagedStateNoticeBox::sayPending);
    // What was found before the window was made (the store, the settings, the workspaces).
    QTimer::singleShot(0, this, &DamagedStateNoticeBox::sayPending);
}

void DamagedStateNoticeBox::sayPending()
{
    const QStringList notices = DamagedStateNotices::shared().take();
    if (notices.isEmpty())
        return;
    if (m_box) {
        m_box->setText(m_box->text() + separator + notices.join(separator));
        return;
    }
    QWidget* active = QApplication::activeWindow();
    QWidget* owner = active && active->isVisible() ? active : &m_fallback;
    m_box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessaplume"),
                            notices.join(separator), QMessageBox::Ok, owner);
    m_box->setObjectName(QStringLiteral("damagedStateNotice"));
    // The notices name files, whose names are shown as they are.
    m_box->setTextFormat(Qt::PlainText);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a loop of its own: a quit (a signal at logout) while it is open ends the app.
    m_box->open();
}
