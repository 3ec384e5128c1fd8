#include "Common/UI/FileOrFolderDialog.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>

FileOrFolderDialog::FileOrFolderDialog(QWidget* parent, const QString& message, bool several)
    : QFileDialog(parent, message)
{
    // Folder mode with files shown: Choose then stays on the current folder instead of entering
    // a selected one, and accept() below lets files through too.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly, false);
    // Folder mode would call the name field "Directory:" and offer one type, "Directories", for
    // a choice of files and folders alike.
    setLabelText(QFileDialog::FileName, L10n::text("file_dialog.name"));
    for (const char* typeRow : {"fileTypeCombo", "fileTypeLabel"})
        if (QWidget* part = findChild<QWidget*>(QLatin1String(typeRow)))
            part->hide();
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    // Folder mode greys Choose out whenever a file is selected, whenever it looks again; the
    // button is watched so that it stays usable for any mix of existing files and folders.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        m_choose = buttons->button(QDialogButtonBox::Open);
        if (!m_choose)
            m_choose = buttons->button(QDialogButtonBox::Save);
    }
    if (m_choose)
        m_choose->installEventFilter(this);
}

std::optional<QList<QUrl>> FileOrFolderDialog::pick(QWidget* parent, const QString& message,
                                                    bool several, const QUrl& startFolder)
{
    FileOrFolderDialog dialog(parent, message, several);
    // Without a folder of its own the dialog would open in the process's working folder.
    if (startFolder.isLocalFile())
        dialog.setDirectory(FileNameBytes::toQtPath(startFolder.toLocalFile()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    QList<QUrl> chosen;
    for (const QUrl& url : dialog.selectedUrls())
        chosen.append(FileNameBytes::fromQtUrl(url));
    return chosen;
}

bool FileOrFolderDialog::selectionExists() const
{
    const QStringList chosen = selectedFiles();
    return !chosen.isEmpty()
           && std::all_of(chosen.cbegin(), chosen.cend(),
                          [](const QString& path) { return QFileInfo::exists(path); });
}

bool FileOrFolderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_choose && event->type() == QEvent::EnabledChange && !m_choose->isEnabled()
        && selectionExists())
        m_choose->setEnabled(true);
    return QFileDialog::eventFilter(watched, event);
}

void FileOrFolderDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return;
    for (const QString& path : chosen) {
        if (!QFileInfo::exists(path))
            return QFileDialog::accept(); // lets the dialog say what is wrong with the name
    }
    QDialog::accept();
}
