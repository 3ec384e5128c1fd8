#include "Infrastructure/Tags/TagService.h"

#include "Domain/Models/FileItem.h"
#include "Domain/Models/StandardTag.h"
#include "Infrastructure/Platform/ExtendedAttributeError.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"

#include <QSet>

#include <cerrno>
#include <optional>
#include <utility>

namespace {

const QString& tagsAttribute()
{
    static const QString name = QString::fromLatin1(ExtendedAttributes::userTagsName);
    return name;
}

const QString& xdgAttribute()
{
    static const QString name = QString::fromLatin1(XdgTagsAttribute::name);
    return name;
}

QString nameOf(const QString& entry)
{
    return FileItem::parseTagEntry(entry).first;
}

// The attribute's value; none when the item has no such attribute. Other failures throw.
std::optional<QByteArray> readAttribute(const QUrl& url, const QString& name)
{
    try {
        return ExtendedAttributes::get(url.toLocalFile(), name);
    } catch (const ExtendedAttributeError& error) {
        if (error.isNoSuchAttribute())
            return std::nullopt;
        throw;
    }
}

} // namespace

QString TagService::PartialFailure::description() const
{
    QStringList names;
    for (const Failure& failure : failures)
        names.append(failure.first.fileName());
    return QStringLiteral("Failed for ") + QString::number(failures.size())
           + QStringLiteral(" item(s): ") + names.join(QStringLiteral(", "));
}

QString TagService::EncodingError::description() const
{
    return QStringLiteral("The tags cannot be stored.");
}

QStringList TagService::tagNames(const QUrl& url) const
{
    QStringList names;
    try {
        for (const QString& entry : storedEntries(url))
            names.append(nameOf(entry));
    } catch (const AppError&) {
        return {};
    }
    return names;
}

void TagService::setTagNames(const QStringList& names, const QUrl& url) const
{
    QStringList entries;
    entries.reserve(names.size());
    for (const QString& name : names)
        entries.append(entryFor(name));
    writeEntries(entries, url);
}

void TagService::addTag(const FileTag& tag, const QList<QUrl>& urls) const
{
    const QString key = matchKey(tag.name);
    changeEach(urls, [&](QStringList& entries) {
        for (const QString& entry : entries) {
            if (matchKey(nameOf(entry)) == key)
                return false;
        }
        entries.append(entryFor(tag.name));
        return true;
    });
}

void TagService::removeTag(const FileTag& tag, const QList<QUrl>& urls) const
{
    const QString key = matchKey(tag.name);
    changeEach(urls, [&](QStringList& entries) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (matchKey(nameOf(entries.at(i))) == key) {
                entries.removeAt(i);
                return true;
            }
        }
        return false;
    });
}

bool TagService::allHaveTag(const FileTag& tag, const QList<QUrl>& urls) const
{
    if (urls.isEmpty())
        return false;
    const QString key = matchKey(tag.name);
    for (const QUrl& url : urls) {
        bool found = false;
        for (const QString& name : tagNames(url))
            found = found || matchKey(name) == key;
        if (!found)
            return false;
    }
    return true;
}

QStringList TagService::storedEntries(const QUrl& url)
{
    QStringList entries;
    if (const std::optional<QByteArray> bytes = readAttribute(url, tagsAttribute())) {
        const std::optional<QStringList> decoded = PropertyList::decodeStringArray(*bytes);
        if (!decoded) {
            // A damaged value is kept rather than replaced by a list rebuilt from nothing.
            throw ExtendedAttributeError(EILSEQ, QStringLiteral("decode"), url.toLocalFile(),
                                         tagsAttribute());
        }
        entries = *decoded;
    }
    const std::optional<QByteArray> xdg = readAttribute(url, xdgAttribute());
    return mergedEntries(entries, xdg ? XdgTagsAttribute::parse(*xdg) : QStringList());
}

QStringList TagService::mergedEntries(QStringList entries, const QStringList& xdgNames)
{
    QSet<QString> keys;
    for (const QString& entry : std::as_const(entries))
        keys.insert(matchKey(nameOf(entry)));
    for (const QString& name : xdgNames) {
        const QString key = matchKey(name);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        entries.append(entryFor(name));
    }
    return entries;
}

void TagService::writeEntries(const QStringList& entries, const QUrl& url)
{
    const std::optional<QByteArray> bytes = PropertyList::encodeBinary(entries);
    if (!bytes)
        throw EncodingError();
    QStringList names;
    names.reserve(entries.size());
    for (const QString& entry : entries)
        names.append(nameOf(entry));
    // Other Linux tools read only the freedesktop form; both always say the same.
    ExtendedAttributes::set(url.toLocalFile(), tagsAttribute(), *bytes);
    ExtendedAttributes::set(url.toLocalFile(), xdgAttribute(), XdgTagsAttribute::encode(names));
}

QString TagService::entryFor(const QString& name)
{
    if (const std::optional<int> index = StandardTag::colorIndex(name))
        return StandardTag::localizedName(*index) + u'\n' + QString::number(*index);
    return name;
}

QString TagService::matchKey(const QString& name)
{
    if (const std::optional<int> index = StandardTag::colorIndex(name))
        return QStringLiteral("std:") + QString::number(*index);
    return QStringLiteral("name:") + name;
}

template <typename Change> void TagService::changeEach(const QList<QUrl>& urls, Change change)
{
    QList<PartialFailure::Failure> failures;
    for (const QUrl& url : urls) {
        try {
            QStringList entries = storedEntries(url);
            if (change(entries))
                writeEntries(entries, url);
        } catch (const AppError&) {
            failures.append({url, std::current_exception()});
        }
    }
    if (!failures.isEmpty())
        throw PartialFailure(std::move(failures));
}
