#pragma once

#include <QList>
#include <QMimeData>
#include <QUrl>

#include <optional>

// Items on their way out of the app, dragged or copied: the app's URLs, written as other programs
// read them (the names' real bytes percent-encoded, FileNameBytes::externalUrl) when a reader
// asks for the URL list. Nothing is encoded until then, so a drag or a copy of a big selection
// costs the main thread nothing per item. Readers of the app itself turn the URLs back with
// FileNameBytes::internalUrl. Main thread.
class LocalFileMimeData : public QMimeData {
public:
    explicit LocalFileMimeData(QList<QUrl> urls);

    const QList<QUrl>& itemUrls() const { return m_urls; }
    // The URLs as other programs read them; built once.
    const QList<QUrl>& externalUrls() const;

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;

private:
    QList<QUrl> m_urls;
    mutable std::optional<QList<QUrl>> m_external;
};
