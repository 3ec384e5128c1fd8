#pragma once

#include "Features/DragAndDrop/ViewModels/DropController.h"

#include "Features/PathBar/ViewModels/PathBarComponents.h"

#include <QColor>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class SpringLoadController;
class UserDefaults;

// The breadcrumb bar of a local folder: one chip per folder level (collapsed to a toggle and the
// home or cloud-provider root when inside those), a go-up button at the end. A chip click opens its
// folder; files dropped on a chip go into its folder, and a drag resting on a chip opens it.
// Hovering the toggle shows the whole path until the pointer leaves the bar; a drag expands it
// only once it rests on the toggle, so a drag passing over it on its way to a chip never finds
// the bar rebuilt under the pointer.
class PathBarView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onGoUp;
        std::function<void(const QUrl&)> onNavigate;
        // A drag rested on a chip: its folder opens, but it is no visit of the user's.
        std::function<void(const QUrl&)> onSpringOpen;
        // Dropped local files for a chip's folder; the model decides between move and copy.
        DropController::AcceptFiles onDropInto;
        // A drop that was taken and then failed.
        std::function<void(const QString&)> onDropError;
    };

    PathBarView(Actions actions, UserDefaults& defaults, QWidget* parent = nullptr);

    void setUrl(const std::optional<QUrl>& url);
    void setColors(const QColor& chipBackground, std::optional<QColor> chipForeground);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // The chips as shown: their components and displayed names.
    const QList<PathBarComponents::Component>& components() const { return m_components; }
    QStringList displayedNames() const;

    static QUrl homeURL();

protected:
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QFont chipFont() const;

    Actions m_actions;
    UserDefaults& m_defaults;
    std::optional<QUrl> m_url;
    QColor m_chipBackground;
    std::optional<QColor> m_chipForeground;
    bool m_expanded = false;
    QList<PathBarComponents::Component> m_components;
    QList<QWidget*> m_chipWidgets;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_chips = nullptr;
    SpringLoadController* m_springLoad = nullptr;
};
