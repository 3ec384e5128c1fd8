#pragma once

#include "Domain/Models/RemoteActivityLog.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <optional>

class QListWidget;
class QToolButton;
class UserDefaults;

// The pane at the bottom of a remote panel: the tab's activity lines, newest at the bottom, each
// with its time and a coloured symbol for its level; a grip above it to drag the pane taller or
// shorter (the height is shared by every remote panel under "remoteActivityLogHeight"); and a
// button that reveals the folder of the log files. Only displays; never changes the log.
// Main thread only.
class RemoteActivityLogView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultHeight = 130;
    static constexpr double kMinHeight = 22;
    static constexpr double kMaxHeight = 544;

    RemoteActivityLogView(RemoteActivityLog* log, UserDefaults& defaults,
                          QWidget* parent = nullptr);
    ~RemoteActivityLogView() override;

    // The height a drag gives: the height at its start minus the vertical movement, kept within
    // 22 to 544 points.
    static double draggedHeight(double startHeight, double translation);

    double storedHeight() const;
    QListWidget* list() const { return m_list; }
    QWidget* resizeHandle() const { return m_handle; }
    bool holdsResizeCursor() const { return m_didPushResizeCursor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reload();
    void addRow(const RemoteActivityLog::Entry& entry);
    QIcon iconOf(RemoteActivityLog::Level level);
    void applyHeight();
    void pushCursor();
    void popCursor();
    void revealLogFolder();

    QPointer<RemoteActivityLog> m_log;
    UserDefaults& m_defaults;
    QWidget* m_handle;
    QListWidget* m_list;
    QToolButton* m_reveal;
    QHash<RemoteActivityLog::Level, QIcon> m_levelIcons;
    std::optional<double> m_dragStartHeight;
    double m_dragStartY = 0;
    bool m_didPushResizeCursor = false;
};
