#pragma once

#include "Features/Preview/ViewModels/PreviewDecode.h"

#include <QUrl>
#include <QWidget>

class QVBoxLayout;

// The picture of one file, decoded off the main thread behind the decode gate: a spinner until
// then, the picture when one can be made, the file's icon otherwise. A late result of a view that
// went away is dropped. The previews that show a picture derive from it. Main thread only.
class DecodedPictureView : public QWidget {
    Q_OBJECT
public:
    ~DecodedPictureView() override;

    bool isLoaded() const { return m_loaded; }
    bool hasFailed() const { return m_failed; }

signals:
    void finished();

protected:
    DecodedPictureView(const QUrl& url, int spinnerSize, QWidget* parent);

    // Runs `work` on the decode pool and shows what it makes.
    void decode(std::function<std::optional<QImage>()> work);

    const QUrl& url() const { return m_url; }

private:
    void setContent(QWidget* content);

    QUrl m_url;
    PreviewDecode::Wanted m_wanted = PreviewDecode::makeWanted();
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_loaded = false;
    bool m_failed = false;
};
