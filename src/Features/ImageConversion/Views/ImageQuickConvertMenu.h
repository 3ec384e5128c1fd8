#pragma once

#include "Domain/Models/ImageEncodingSupport.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QUrl>

class FileListViewModel;

// The context-menu submenu that converts the selected files into one format in a single click:
// one entry per format this machine can encode, each handing the files to the panel's model
// (which opens the conversion sheet instead when an image holds several frames). Rebuilt with
// the context menu; main thread only.
class ImageQuickConvertMenu : public QMenu {
    Q_OBJECT
public:
    ImageQuickConvertMenu(QList<QUrl> urls, FileListViewModel& viewModel,
                          QWidget* parent = nullptr);
    // With the formats of `support` instead of this machine's (tests).
    ImageQuickConvertMenu(QList<QUrl> urls, FileListViewModel& viewModel,
                          const ImageEncodingSupport& support, QWidget* parent = nullptr);

private:
    QList<QUrl> m_urls;
    QPointer<FileListViewModel> m_viewModel;
};
