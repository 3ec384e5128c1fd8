#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Property lists as stored in extended attributes (tags, Finder comment): any format is read
// (binary, XML), the binary form is written.
//
// Decoded values map to QVariant: text QString, integer qint64, real double, Boolean bool, data
// QByteArray, date QDateTime (UTC), array QVariantList, dictionary QVariantMap. Decoding takes
// outside bytes: it never crashes on damaged input and refuses input above `maximumInputSize` or
// nested deeper than `maximumDepth`. Pure functions, any thread.
class PropertyList {
public:
    PropertyList() = delete;

    // The largest value an extended attribute holds on Linux.
    static constexpr qsizetype maximumInputSize = 64 * 1024;
    static constexpr int maximumDepth = 128;

    // The root value, or nothing when the bytes are no property list.
    static std::optional<QVariant> decode(const QByteArray& bytes);

    // The root when it is an array holding only texts (an empty array included).
    static std::optional<QStringList> decodeStringArray(const QByteArray& bytes);

    // The root when it is a text.
    static std::optional<QString> decodeString(const QByteArray& bytes);

    // The binary form of `value` (the types above, QStringList as an array); nothing when it
    // holds another type, a text with a NUL character or a dictionary key with one.
    static std::optional<QByteArray> encodeBinary(const QVariant& value);
    static std::optional<QByteArray> encodeBinary(const QStringList& texts);
};
