/*
 * Declares a saved tab as an object with observable properties, so that generic code can read and
 * write it by property name. Reads go straight to the members, and writes go through setters that
 * report a change with the property's signal. The member initialisers supply the starting values
 * for both constructors, so a default-made object is already a complete record that can be filled
 * in property by property.
 */
#pragma once

#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/PersistentModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One saved local tab of the last session: its panel and position, folder, presentation and
// whether it was the panel's active tab. The panel and view mode are stored by raw name; turning
// them back into values is the reader's business. Main thread only.
class TabSession : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString panelRaw READ panelRaw WRITE setPanelRaw NOTIFY panelRawChanged)
    Q_PROPERTY(qint64 index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString urlPath READ urlPath WRITE setUrlPath NOTIFY urlPathChanged)
    Q_PROPERTY(std::optional<QByteArray> bookmarkData READ bookmarkData WRITE setBookmarkData NOTIFY
                   bookmarkDataChanged)
    Q_PROPERTY(QString viewModeRaw READ viewModeRaw WRITE setViewModeRaw NOTIFY viewModeRawChanged)
    Q_PROPERTY(double iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)

public:
    // Q_INVOKABLE lets the meta-object system create an instance through QMetaObject::newInstance,
    // without naming the class at compile time.
    Q_INVOKABLE explicit TabSession(QObject* parent = nullptr);
    // `panelRaw` is the raw name of the panel slot ("left", "right", "bottomLeft", ...).
    TabSession(const QString& panelRaw, qint64 index, const QString& urlPath,
               const std::optional<QByteArray>& bookmarkData, FileListViewMode viewMode,
               double iconSize, bool isActive);

    QUuid id() const { return m_id; }
    QString panelRaw() const { return m_panelRaw; }
    qint64 index() const { return m_index; }
    QString urlPath() const { return m_urlPath; }
    // Nothing and an empty byte array are different values here, so test the optional itself
    // before using the data.
    std::optional<QByteArray> bookmarkData() const { return m_bookmarkData; }
    QString viewModeRaw() const { return m_viewModeRaw; }
    double iconSize() const { return m_iconSize; }
    bool isActive() const { return m_isActive; }
    QDateTime createdAt() const { return m_createdAt; }

    void setId(const QUuid& value);
    void setPanelRaw(const QString& value);
    void setIndex(qint64 value);
    void setUrlPath(const QString& value);
    void setBookmarkData(const std::optional<QByteArray>& value);
    void setViewModeRaw(const QString& value);
    void setIconSize(double value);
    void setIsActive(bool value);
    void setCreatedAt(const QDateTime& value);

signals:
    void idChanged();
    void panelRawChanged();
    void indexChanged();
    void urlPathChanged();
    void bookmarkDataChanged();
    void viewModeRawChanged();
    void iconSizeChanged();
    void isActiveChanged();
    void createdAtChanged();

private:
    // Every new object starts with its own UUID; code that restores a stored tab must call setId
    // to get the old identity back.
    QUuid m_id = QUuid::createUuid();
    QString m_panelRaw = QStringLiteral("left");
    qint64 m_index = 0;
    QString m_urlPath;
    std::optional<QByteArray> m_bookmarkData;
    // Raw text like the constructor's converted view mode, so a change to that mode's raw name
    // must be repeated here.
    QString m_viewModeRaw = QStringLiteral("list");
    // Equal to TabState::kDefaultIconSize but written separately; changing one does not change the
    // other.
    double m_iconSize = 64.0;
    bool m_isActive = false;
    // Taken in UTC when the object is constructed, not when it is saved.
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
};
