/*
 * Checks a typed path and hands the folder it names to a callback. submit() runs resolve() on a
 * worker, and the answer arrives in apply(), which either submits and closes or shows the error
 * line. m_checking spans the time between the two, so checks never overlap. resolve() is static
 * and touches no widget, which is what lets it run off the main thread.
 */
#include "Features/PathBar/Views/GoToFolderSheet.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <pwd.h>

namespace {

QString expandTilde(const QString& typed)
{
    if (!typed.startsWith(QLatin1Char('~')))
        return typed;
    const qsizetype slash = typed.indexOf(QLatin1Char('/'));
    // For "~user/docs" the slash is at 5, giving "user" and "/docs". Without a slash the length -1
    // takes everything after the tilde.
    const QString user = typed.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : typed.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    const QByteArray name = user.toLocal8Bit();
    if (const passwd* entry = ::getpwnam(name.constData()); entry && entry->pw_dir)
        return FileNameBytes::toText(entry->pw_dir) + rest;
    return typed; // an unknown user: the text stays a relative path, as the shell leaves it
}

} // namespace

std::variant<QUrl, GoToFolderSheet::Rejection> GoToFolderSheet::resolve(const QString& typed)
{
    // What was typed is text, written as its UTF-8.
    const QString expanded = expandTilde(FileNameBytes::typed(typed));
    const QString absolute =
        QDir::isAbsolutePath(expanded) ? expanded : QDir::current().filePath(expanded);
    // cleanPath() works on the text alone: "/a/link/../b" becomes "/a/b" even where "link" points
    // to another place.
    const QString standardised = QDir::cleanPath(absolute);
    // Existence is tested first, so that a missing path and a path to a plain file get different
    // messages.
    if (!FileStatus::exists(standardised))
        return Rejection{QStringLiteral("go_to_folder.error.not_found")};
    if (!FileStatus::isFolder(standardised))
        return Rejection{QStringLiteral("go_to_folder.error.not_directory")};
    return QUrl::fromLocalFile(standardised);
}

GoToFolderSheet::GoToFolderSheet(const QString& initialPath,
                                 std::function<void(const QUrl&)> onSubmit, QWidget* parent)
    : QDialog(parent)
    , m_onSubmit(std::move(onSubmit))
{
    setWindowTitle(L10n::text("go_to_folder.title"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(L10n::text("go_to_folder.title"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);

    m_field = new QLineEdit(initialPath, this);
    m_field->setPlaceholderText(QStringLiteral("/"));
    layout->addWidget(m_field);

    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: red;"));
    QFont caption = m_error->font();
    caption.setPointSizeF(caption.pointSizeF() - 1);
    m_error->setFont(caption);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(L10n::text("common.cancel"), QDialogButtonBox::RejectRole);
    QPushButton* go = buttons->addButton(L10n::text("common.go"), QDialogButtonBox::AcceptRole);
    go->setDefault(true);
    layout->addWidget(buttons);
    // Return and the confirm button check the path first; only a folder closes the sheet.
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToFolderSheet::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_field->setFocus();
}

void GoToFolderSheet::submit()
{
    if (m_checking)
        return;
    m_checking = true;
    // The text is copied before the worker starts, so typing during the check changes nothing and
    // the worker never reads the field. With the sheet as context, the continuation does not run
    // once the sheet is destroyed.
    MainThread::relay(BlockingWorkPool::run([typed = m_field->text()] { return resolve(typed); }))
        .then(this, [this](const std::variant<QUrl, Rejection>& result) {
            // Cleared for either answer, so that a rejected path can be corrected and submitted
            // again.
            m_checking = false;
            apply(result);
        });
}

void GoToFolderSheet::apply(const std::variant<QUrl, Rejection>& result)
{
    // The callback runs before the sheet closes; without a callback the sheet just closes.
    if (const QUrl* folder = std::get_if<QUrl>(&result)) {
        if (m_onSubmit)
            m_onSubmit(*folder);
        accept();
        return;
    }
    m_error->setText(L10n::text(std::get<Rejection>(result).messageKey));
    m_error->show();
}

QString GoToFolderSheet::errorMessage() const
{
    // isHidden() reflects the label's own state, whereas isVisible() would also be false while the
    // sheet is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}
