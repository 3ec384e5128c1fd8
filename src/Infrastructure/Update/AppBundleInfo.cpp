#include "Infrastructure/Update/AppBundleInfo.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

QMutex& textsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<AppBundleInfo::Texts>& storedTexts()
{
    static std::optional<AppBundleInfo::Texts> texts;
    return texts;
}

} // namespace

namespace AppBundleInfo {

Texts current()
{
    QMutexLocker lock(&textsMutex());
    if (storedTexts())
        return *storedTexts();
    Texts texts;
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        texts.shortVersion = version;
    return texts;
}

void setCurrent(const Texts& texts)
{
    QMutexLocker lock(&textsMutex());
    storedTexts() = texts;
}

} // namespace AppBundleInfo
