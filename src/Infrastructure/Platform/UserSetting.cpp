#include "Infrastructure/Platform/UserSetting.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Each damaged key is reported once per run, not on every repaint that reads it.
void reportWrongType(const SettingDescriptor& setting, const QVariant& stored)
{
    static QMutex mutex;
    static QSet<QString> reported;
    {
        QMutexLocker lock(&mutex);
        if (reported.contains(setting.key))
            return;
        reported.insert(setting.key);
    }
    AppLog::notice(LogCategory::general, QStringLiteral("setting ") + setting.key
                                             + QStringLiteral(" holds a ")
                                             + QString::fromLatin1(stored.typeName())
                                             + QStringLiteral("; reading its default instead"));
}

} // namespace

namespace UserSetting {

bool flag(const SettingDescriptor& setting, const UserDefaults& defaults)
{
    const bool fallback = setting.defaultValue.toBool();
    const std::optional<QVariant> stored = defaults.object(setting.key);
    if (!stored)
        return fallback;
    if (stored->typeId() != QMetaType::Bool) {
        reportWrongType(setting, *stored);
        return fallback;
    }
    return stored->toBool();
}

double number(const SettingDescriptor& setting, const UserDefaults& defaults)
{
    const double fallback = setting.defaultValue.toDouble();
    const std::optional<QVariant> stored = defaults.object(setting.key);
    if (!stored)
        return fallback;
    if (!UserDefaults::isNumber(*stored)) {
        reportWrongType(setting, *stored);
        return fallback;
    }
    const double value = stored->toDouble();
    if (!std::isfinite(value))
        return fallback;
    if (setting.maximum > setting.minimum)
        return std::clamp(value, setting.minimum, setting.maximum);
    return value;
}

double storedNumber(const SettingDescriptor& setting, const UserDefaults& defaults)
{
    const std::optional<QVariant> stored = defaults.object(setting.key);
    if (!stored || !UserDefaults::isNumber(*stored) || !std::isfinite(stored->toDouble()))
        return setting.defaultValue.toDouble();
    return stored->toDouble();
}

QString text(const SettingDescriptor& setting, const UserDefaults& defaults)
{
    const QString fallback = setting.defaultValue.toString();
    const std::optional<QVariant> stored = defaults.object(setting.key);
    if (!stored)
        return fallback;
    if (stored->typeId() != QMetaType::QString) {
        reportWrongType(setting, *stored);
        return fallback;
    }
    const QString value = stored->toString();
    if (setting.kind == SettingKind::choice && !setting.choices.contains(value))
        return fallback;
    return value;
}

bool set(const SettingDescriptor& setting, const QVariant& value, UserDefaults& defaults)
{
    switch (setting.kind) {
    case SettingKind::flag:
        defaults.set(setting.key, value.toBool());
        return true;
    case SettingKind::number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return false;
        defaults.set(setting.key, number);
        return true;
    }
    case SettingKind::choice:
        if (!setting.choices.contains(value.toString()))
            return false;
        defaults.set(setting.key, value.toString());
        return true;
    case SettingKind::text:
    case SettingKind::colour:
        defaults.set(setting.key, value.toString());
        return true;
    }
    return false;
}

bool flag(const SettingDescriptor& setting)
{
    return flag(setting, UserDefaults::standard());
}

double number(const SettingDescriptor& setting)
{
    return number(setting, UserDefaults::standard());
}

QString text(const SettingDescriptor& setting)
{
    return text(setting, UserDefaults::standard());
}

} // namespace UserSetting
