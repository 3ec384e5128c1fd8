#include "Infrastructure/Platform/UserDefaults.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>

namespace {

// One flat JSON object: keys are never split into groups, values keep their JSON types.
bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray data = device.readAll();
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

// Numbers compare by value (an int written over the same number read back as a 64-bit integer
// is no change); everything else by type and value.
bool sameValue(const QVariant& current, const QVariant& value)
{
    if (!current.isValid())
        return false;
    if (UserDefaults::isNumber(current) && UserDefaults::isNumber(value))
        return current.toDouble() == value.toDouble();
    return current.typeId() == value.typeId() && current == value;
}

QString standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tessaplume/co.quenby.Tessaplume.json");
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* defaults = new UserDefaults(standardFilePath());
    return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, jsonFormat());
    if (m_settings->status() == QSettings::FormatError) {
        // Keep the damaged file for the user instead of overwriting it with the next write.
        m_settings.reset();
        const QString aside = DamagedFile::moveAside(filePath);
        AppLog::error(LogCategory::general,
                      QStringLiteral("user defaults unreadable, kept as ") + aside);
        DamagedStateNotices::shared().addKept(QStringLiteral("state.damaged.settings %@"), filePath,
                                              aside);
        m_settings = std::make_unique<QSettings>(filePath, jsonFormat());
    }
    m_filePath = m_settings->fileName();
    for (const QString& key : m_settings->allKeys())
        m_values.insert(key, m_settings->value(key));
    // From here on the settings write themselves (a moment after each change) on the writer.
    m_writer.setObjectName(QStringLiteral("co.quenby.Tessaplume.defaults"));
    m_settings->moveToThread(&m_writer);
    m_writer.start();
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(1000);
    connect(m_writeTimer, &QTimer::timeout, this, &UserDefaults::writeSoon);
}

UserDefaults::~UserDefaults()
{
    sync();
    m_writer.quit();
    m_writer.wait();
}

std::optional<QVariant> UserDefaults::object(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || !found->isValid())
        return std::nullopt;
    return *found;
}

QString UserDefaults::string(const QString& key, const QString& fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    if (value->typeId() == QMetaType::QString)
        return value->toString();
    if (UserDefaults::isNumber(*value))
        return value->toString();
    return fallback;
}

double UserDefaults::number(const QString& key, double fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    if (UserDefaults::isNumber(*value) || value->typeId() == QMetaType::Bool)
        return value->toDouble();
    bool ok = false;
    const double parsed = value->toString().trimmed().toDouble(&ok);
    return ok ? parsed : fallback;
}

qint64 UserDefaults::integer(const QString& key, qint64 fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    if (UserDefaults::isNumber(*value) || value->typeId() == QMetaType::Bool) {
        // Converting a double beyond the 64-bit range is undefined: such a number is no integer.
        const double number = value->toDouble();
        return number >= -0x1p63 && number < 0x1p63 ? static_cast<qint64>(number) : fallback;
    }
    bool ok = false;
    const qint64 parsed = value->toString().trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

bool UserDefaults::boolean(const QString& key, bool fallback) const
{
    const auto value = object(key);
    if (!value)
        return fallback;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    if (UserDefaults::isNumber(*value))
        return value->toDouble() != 0;
    const QString text = value->toString().trimmed().toLower();
    if (text == u"true" || text == u"yes" || text == u"1")
        return true;
    if (text == u"false" || text == u"no" || text == u"0")
        return false;
    return fallback;
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QByteArray)
        return value->toByteArray();
    if (value->typeId() != QMetaType::QString)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(value->toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    set(key, QString::fromLatin1(value.toBase64()));
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        if (sameValue(m_values.value(key), value))
            return;
        m_values.insert(key, value);
    }
    toWriter([key, value](QSettings& settings) { settings.setValue(key, value); });
    scheduleWrite();
    emit changed(key);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.remove(key))
            return;
    }
    toWriter([key](QSettings& settings) { settings.remove(key); });
    scheduleWrite();
    emit changed(key);
}

void UserDefaults::toWriter(std::function<void(QSettings&)> change)
{
    QSettings* settings = m_settings.get();
    QMetaObject::invokeMethod(
        settings, [settings, change = std::move(change)] { change(*settings); },
        Qt::QueuedConnection);
}

void UserDefaults::scheduleWrite()
{
    m_writeTimer->start();
}

void UserDefaults::writeSoon()
{
    QSettings* settings = m_settings.get();
    const QPointer<UserDefaults> self(this);
    QMetaObject::invokeMethod(
        settings,
        [settings, self] {
            settings->sync();
            if (settings->status() != QSettings::AccessError)
                return;
            QMetaObject::invokeMethod(
                self.get(),
                [self] {
                    if (self)
                        self->reportWriteFailure();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void UserDefaults::sync()
{
    m_writeTimer->stop();
    QSettings* settings = m_settings.get();
    bool failed = false;
    // After every change handed over before it.
    QMetaObject::invokeMethod(
        settings,
        [settings, &failed] {
            settings->sync();
            failed = settings->status() == QSettings::AccessError;
        },
        Qt::BlockingQueuedConnection);
    if (failed)
        reportWriteFailure();
}

void UserDefaults::reportWriteFailure()
{
    if (m_reportedWriteFailure)
        return;
    m_reportedWriteFailure = true;
    const QString reason = L10n::format(QStringLiteral("defaults.error.write %@"),
                                        {FileNameBytes::displayed(filePath())});
    AppLog::error(LogCategory::general,
                  QStringLiteral("user defaults could not be written to ") + filePath());
    emit writeFailed(reason);
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

bool UserDefaults::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
