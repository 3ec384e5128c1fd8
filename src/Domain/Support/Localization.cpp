/*
 * Keeps one table of texts by key for the whole process and fills the placeholders in them.
 * Loading collects the files in a local table and puts it in place under the write lock, so a
 * reader sees the old table or the new one, and a failed load changes nothing. format looks a text
 * up, then fillPlaceholders chooses its singular or plural form and puts the arguments in from
 * left to right.
 */
#include "Domain/Support/Localization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QReadWriteLock>

#include <array>
#include <optional>

namespace {

// Made at the first call, which C++ guards between threads, so it does not depend on the order in
// which other static objects are set up.
QReadWriteLock& tableLock()
{
    static QReadWriteLock lock;
    return lock;
}

// Returns the bare table: hold tableLock while using the reference.
QHash<QString, QString>& table()
{
    static QHash<QString, QString> texts;
    return texts;
}

// Adds the texts of the flat JSON object in `filePath` to `texts`.
bool readTable(const QString& filePath, QHash<QString, QString>& texts)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse gives a null document, so this covers malformed JSON as well.
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Members that are not strings are skipped. A key already in `texts` is replaced.
        if (it.value().isString())
            texts.insert(it.key(), it.value().toString());
    }
    return true;
}

} // namespace

namespace L10n {

bool loadTable(const QString& filePath)
{
    QHash<QString, QString> texts;
    if (!readTable(filePath, texts))
        return false;
    QWriteLocker lock(&tableLock());
    table() = std::move(texts);
    return true;
}

bool loadTables(const QString& folderPath)
{
    QHash<QString, QString> texts;
    const QDir folder(folderPath);
    // Sorting by name settles which file wins when two hold the same key: the later one. A folder
    // with no such files leaves an empty table and still returns true.
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!readTable(folder.filePath(name), texts))
            return false;
    }
    QWriteLocker lock(&tableLock());
    table() = std::move(texts);
    return true;
}

QString text(const char* key)
{
    return text(QString::fromUtf8(key));
}

QString text(const QString& key)
{
    QReadLocker lock(&tableLock());
    // A key without a text comes back as itself. The returned string is a copy made under the
    // lock.
    return table().value(key, key);
}

QString count(qint64 number)
{
    // A system that names no language (the "C" locale) groups no digits; the texts are English,
    // and so is their grouping then.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(number);
}

QString format(const QString& key, const QStringList& arguments)
{
    return fillPlaceholders(text(key), arguments);
}

namespace {

// None of these begins another, so their order does not affect the match.
constexpr std::array<QStringView, 4> placeholders{u"%@", u"%lld", u"%ld", u"%d"};

// The argument that fills the first number placeholder of `pattern`, if any.
std::optional<QString> firstCount(QStringView pattern, const QStringList& arguments)
{
    // Each "%@" passed uses up one argument: "%@: %lld items" with "Music" and "3" gives "3".
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size() && next < arguments.size(); ++i) {
        if (pattern.at(i) != u'%')
            continue;
        for (QStringView placeholder : placeholders) {
            if (pattern.mid(i).startsWith(placeholder)) {
                if (placeholder != u"%@")
                    return arguments.at(next);
                ++next;
                break;
            }
        }
    }
    return std::nullopt;
}

// A text with a singular and a plural form ("%lld item|%lld items") chooses by the count that
// fills its first number placeholder.
QStringView chooseForm(QStringView pattern, const QStringList& arguments)
{
    const qsizetype bar = pattern.indexOf(u'|');
    if (bar < 0)
        return pattern;
    const QStringView singular = pattern.left(bar);
    const QStringView plural = pattern.mid(bar + 1);
    // The plural form is searched because the singular may leave its number out. Only the exact
    // text "1" takes the singular; "0", or a text without a number placeholder, takes the plural.
    return firstCount(plural, arguments) == QStringLiteral("1") ? singular : plural;
}

} // namespace

QString fillPlaceholders(const QString& text, const QStringList& arguments)
{
    // A view into `text`, not a copy. The form is chosen before any argument goes in, so a bar
    // inside an argument splits nothing.
    const QStringView pattern = chooseForm(text, arguments);
    QString result;
    result.reserve(pattern.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        bool replaced = false;
        // Once the arguments run out, remaining placeholders stay as written; surplus arguments
        // are ignored.
        if (pattern.at(i) == u'%' && next < arguments.size()) {
            for (QStringView placeholder : placeholders) {
                if (pattern.mid(i).startsWith(placeholder)) {
                    // The argument goes straight to the result and is not scanned, so a file name
                    // containing "%d" stays whole.
                    result += arguments.at(next++);
                    i += placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += pattern.at(i++);
    }
    return result;
}

} // namespace L10n
