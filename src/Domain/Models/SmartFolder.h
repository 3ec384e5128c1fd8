#pragma once

#include "Domain/Models/PanelSearchScope.h"
#include "Domain/Models/PersistentModel.h"
#include "Domain/Models/SearchFilters.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A saved search: text, scope and filters under a name, listed in the sidebar. The enumerations
// are stored by raw name; every filter field is kept as given, whatever the filters are.
// Main thread only.
class SmartFolder : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString scopeRaw READ scopeRaw WRITE setScopeRaw NOTIFY scopeRawChanged)
    Q_PROPERTY(
        std::optional<QString> scopePath READ scopePath WRITE setScopePath NOTIFY scopePathChanged)
    Q_PROPERTY(QString fileTypeRaw READ fileTypeRaw WRITE setFileTypeRaw NOTIFY fileTypeRawChanged)
    Q_PROPERTY(QString fileTypeExtension READ fileTypeExtension WRITE setFileTypeExtension NOTIFY
                   fileTypeExtensionChanged)
    Q_PROPERTY(
        QString dateFilterRaw READ dateFilterRaw WRITE setDateFilterRaw NOTIFY dateFilterRawChanged)
    Q_PROPERTY(std::optional<QDateTime> dateStart READ dateStart WRITE setDateStart NOTIFY
                   dateStartChanged)
    Q_PROPERTY(std::optional<QDateTime> dateEnd READ dateEnd WRITE setDateEnd NOTIFY dateEndChanged)
    Q_PROPERTY(std::optional<QDateTime> dateOnDay READ dateOnDay WRITE setDateOnDay NOTIFY
                   dateOnDayChanged)
    Q_PROPERTY(qint64 sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)

public:
    Q_INVOKABLE explicit SmartFolder(QObject* parent = nullptr);
    SmartFolder(const QString& name, const QString& query, PanelSearchScope scope,
                const std::optional<QString>& scopePath, SearchKindFilter fileType,
                const QString& fileTypeExtension, SearchDateFilter dateFilter,
                const std::optional<QDateTime>& dateStart, const std::optional<QDateTime>& dateEnd,
                const std::optional<QDateTime>& dateOnDay, qint64 sortOrder);

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    QString query() const { return m_query; }
    QString scopeRaw() const { return m_scopeRaw; }
    std::optional<QString> scopePath() const { return m_scopePath; }
    QString fileTypeRaw() const { return m_fileTypeRaw; }
    QString fileTypeExtension() const { return m_fileTypeExtension; }
    QString dateFilterRaw() const { return m_dateFilterRaw; }
    std::optional<QDateTime> dateStart() const { return m_dateStart; }
    std::optional<QDateTime> dateEnd() const { return m_dateEnd; }
    std::optional<QDateTime> dateOnDay() const { return m_dateOnDay; }
    qint64 sortOrder() const { return m_sortOrder; }
    QDateTime createdAt() const { return m_createdAt; }

    void setId(const QUuid& value);
    void setName(const QString& value);
    void setQuery(const QString& value);
    void setScopeRaw(const QString& value);
    void setScopePath(const std::optional<QString>& value);
    void setFileTypeRaw(const QString& value);
    void setFileTypeExtension(const QString& value);
    void setDateFilterRaw(const QString& value);
    void setDateStart(const std::optional<QDateTime>& value);
    void setDateEnd(const std::optional<QDateTime>& value);
    void setDateOnDay(const std::optional<QDateTime>& value);
    void setSortOrder(qint64 value);
    void setCreatedAt(const QDateTime& value);

    // The saved filters: a file type or date filter name that matches no case reads as `all` or
    // `any`; the extension and the three dates are copied as stored.
    SearchFilters searchFilters() const;

signals:
    void idChanged();
    void nameChanged();
    void queryChanged();
    void scopeRawChanged();
    void scopePathChanged();
    void fileTypeRawChanged();
    void fileTypeExtensionChanged();
    void dateFilterRawChanged();
    void dateStartChanged();
    void dateEndChanged();
    void dateOnDayChanged();
    void sortOrderChanged();
    void createdAtChanged();

private:
    QUuid m_id = QUuid::createUuid();
    QString m_name;
    QString m_query;
    QString m_scopeRaw = QStringLiteral("allMac");
    std::optional<QString> m_scopePath;
    QString m_fileTypeRaw = QStringLiteral("all");
    QString m_fileTypeExtension;
    QString m_dateFilterRaw = QStringLiteral("any");
    std::optional<QDateTime> m_dateStart;
    std::optional<QDateTime> m_dateEnd;
    std::optional<QDateTime> m_dateOnDay;
    qint64 m_sortOrder = 0;
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
};
