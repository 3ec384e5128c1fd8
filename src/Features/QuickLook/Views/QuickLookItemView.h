#pragma once

#include "Domain/Models/FileItem.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class FilePreviewView;
class QLabel;

// One item of the preview panel. The item is read off the main thread (its type from its name and
// kind, a folder's entry count); then it shows the inspector's own preview for the file's kind,
// or the item's icon for a folder or anything without a preview, at the size of the panel's page,
// with its kind and size (a folder's item count) under it. A new item gets a new view; a late read
// of a view that went away is dropped. Main thread only.
class QuickLookItemView : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookItemView(const QUrl& url, QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    // The item as read; none until the read came back.
    const std::optional<FileItem>& item() const { return m_item; }
    // The preview by kind; null while reading and for items shown by their icon.
    FilePreviewView* preview() const { return m_preview; }
    QString caption() const;

signals:
    // The item was read and its preview (or icon) is in place.
    void ready();

private:
    struct Reading {
        FileItem item;
        std::optional<qint64> entryCount;
    };

    static Reading read(const QUrl& url);
    void show(const Reading& reading);

    QUrl m_url;
    std::optional<FileItem> m_item;
    QWidget* m_stage;
    QLabel* m_caption;
    FilePreviewView* m_preview = nullptr;
};
