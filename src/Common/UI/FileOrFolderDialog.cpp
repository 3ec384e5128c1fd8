#include "Common/UI/FileOrFolderDialog.h"

#include <QAbstractItemView>
#include <QFileInfo>

FileOrFolderDialog::FileOrFolderDialog(QWidget* parent, const QString& message, bool several)
    : QFileDialog(parent, message)
{
    // Folder mode with files shown: Choose then stays on the current folder instead of entering
    // a selected one, and accept() below lets files through too.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly, false);
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
}

std::optional<QList<QUrl>> FileOrFolderDialog::pick(QWidget* parent, const QString& message,
                                                    bool several)
{
    FileOrFolderDialog dialog(parent, message, several);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls();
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
