#pragma once

#include <QUrl>
#include <QWidget>

class FilePropertiesLoader;
class FilePropertiesView;
class QLabel;
class QStackedWidget;
class UserDefaults;

// The stand-alone information window of one item: its icon, name and size over the editable
// properties (hidden, hide extension, locked, permissions, tags, comment). Every edit goes to the
// window's own loader, which shows it, writes it and re-reads the item; a failed edit shows why.
// Escape and Ctrl+W close it. Main thread only.
class FilePropertiesWindow : public QWidget {
    Q_OBJECT
public:
    FilePropertiesWindow(const QUrl& url, UserDefaults& defaults, QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    FilePropertiesLoader* loader() const { return m_loader; }
    FilePropertiesView* propertiesView() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void follow();

    QUrl m_url;
    FilePropertiesLoader* m_loader;
    QStackedWidget* m_body;
    FilePropertiesView* m_view;
    QLabel* m_size;
};
