#include "Common/Utilities/MessageBoxUpdateAlerts.h"

#include "Domain/Support/Localization.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Texts from the feed are shown as they are, never as rich text.
std::unique_ptr<QMessageBox> makeAlert(QMessageBox::Icon icon, const QString& titleKey,
                                       const QString& text)
{
    auto box = std::make_unique<QMessageBox>(icon, L10n::text(titleKey), text);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    if (QWidget* window = QApplication::activeWindow())
        window->activateWindow();
    return box;
}

} // namespace

void MessageBoxUpdateAlerts::showUpToDate(const QString& version, qint64 build)
{
    auto box = makeAlert(QMessageBox::Information, QStringLiteral("update.uptodate.title"),
                         L10n::format(QStringLiteral("update.uptodate.message %@ %lld"),
                                      {version, QString::number(build)}));
    box->addButton(L10n::text("common.ok"), QMessageBox::AcceptRole);
    box->exec();
}

bool MessageBoxUpdateAlerts::showUpdateAvailable(const AppVersionInfo& info, qint64 currentBuild)
{
    auto box = makeAlert(
        QMessageBox::Information, QStringLiteral("update.available.title"),
        L10n::format(QStringLiteral("update.available.message %@ %lld %lld"),
                     {info.version, QString::number(info.build), QString::number(currentBuild)}));
    QPushButton* download =
        box->addButton(L10n::text("update.button.download"), QMessageBox::AcceptRole);
    box->addButton(L10n::text("update.button.later"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    box->exec();
    return box->clickedButton() == download;
}

void MessageBoxUpdateAlerts::showFailure(const QString& errorText)
{
    auto box = makeAlert(QMessageBox::Warning, QStringLiteral("update.error.title"),
                         L10n::format(QStringLiteral("update.error.message %@"), {errorText}));
    box->addButton(L10n::text("common.ok"), QMessageBox::AcceptRole);
    box->exec();
}

void MessageBoxUpdateAlerts::showNotConfigured()
{
    auto box = makeAlert(QMessageBox::Information, QStringLiteral("update.not_configured.title"),
                         L10n::text("update.not_configured.message"));
    box->setObjectName(QStringLiteral("updateNotConfigured"));
    box->addButton(L10n::text("common.ok"), QMessageBox::AcceptRole);
    box->exec();
}
