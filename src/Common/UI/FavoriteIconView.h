#pragma once

#include <QIcon>
#include <QUrl>
#include <QWidget>

#include <optional>

// The icon of a favourite location (deck favourites, sidebar, settings, tray menu): the
// applications folder gets the system's applications-folder icon, every other favourite the
// symbol it names. Callers place and colour it. Main thread.
class FavoriteIconView : public QWidget {
    Q_OBJECT
public:
    FavoriteIconView(std::optional<QUrl> url, QString sfSymbol, double pointSize,
                     QWidget* parent = nullptr);

    // Whether `url`, standardised, is exactly the applications favourite's folder (a trailing
    // slash is ignored).
    static bool isApplicationsFolder(const std::optional<QUrl>& url);
    // The icon this view draws; the applications icon is loaded once per process.
    static QIcon iconFor(const std::optional<QUrl>& url, const QString& sfSymbol);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    double m_pointSize;
};
