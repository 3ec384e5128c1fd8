/*
 * Runs the dialog modally on the stack and returns its choice, or an empty list when it is
 * cancelled.
 */
#include "Features/FileChooser/Views/FileListChooser.h"

#include "Features/FileChooser/Views/FileChooserDialog.h"

QList<QUrl> FileListChooser::choose(QWidget* parent, const FileChooserRequest& request)
{
    FileChooserDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}
