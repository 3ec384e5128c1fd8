/*
 * Turns a tree of QJsonValue into UTF-8 JSON text by recursion. write makes a Writer for each
 * call; value chooses by type, and array and object call it again for their children with a longer
 * path and a greater depth. The text gathers in m_out and is moved out once at the end. The path
 * serves only the error for a non-finite number, the depth only the indentation. That error leaves
 * write as an exception, so the caller gets no partial text.
 */
#include "Domain/Support/JsonWriter.h"

#include "Domain/Support/JsonEncodingError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace JsonWriter {

namespace {

class Writer {
public:
    explicit Writer(Format format)
        : m_pretty(format == Format::pretty)
    {
    }

    // `depth` is the level of the value itself: a container puts its children at depth + 1 and its
    // closing bracket back at depth. An undefined value is written as null.
    void value(const QJsonValue& value, const QString& path, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            m_out += "null";
            return;
        case QJsonValue::Bool:
            m_out += value.toBool() ? "true" : "false";
            return;
        case QJsonValue::Double:
            number(value, path);
            return;
        case QJsonValue::String:
            string(value.toString());
            return;
        case QJsonValue::Array:
            array(value.toArray(), path, depth);
            return;
        case QJsonValue::Object:
            object(value.toObject(), path, depth);
            return;
        }
    }

    // Moves the text out, so the writer is finished after this call.
    QByteArray take() { return std::move(m_out); }

private:
    void number(const QJsonValue& value, const QString& path)
    {
        // The variant tells a stored integer from a double; writing every number as a double would
        // spoil integers beyond 2^53.
        const QVariant variant = value.toVariant();
        // Large enough for either form, so the error code is not looked at: a qint64 takes at most
        // 20 characters, the shortest form of a double at most 24.
        char buffer[64];
        std::to_chars_result result;
        if (variant.typeId() == QMetaType::LongLong) {
            result = std::to_chars(buffer, buffer + sizeof buffer, variant.toLongLong());
        } else {
            const double number = value.toDouble();
            // to_chars would write "inf" or "nan", which is not JSON.
            if (!std::isfinite(number))
                throw JsonEncodingError(path, QStringLiteral("non-finite number"));
            // Shortest round-trip form; whole numbers of a double come out without a fraction.
            result = std::to_chars(buffer, buffer + sizeof buffer, number);
        }
        // to_chars adds no terminating zero; the length comes from the end pointer.
        m_out.append(buffer, result.ptr - buffer);
    }

    void string(const QString& text)
    {
        static const char hex[] = "0123456789abcdef";
        const QByteArray utf8 = text.toUtf8();
        m_out += '"';
        // Going byte by byte is enough, as all bytes of a multi-byte UTF-8 character are 0x80 or
        // above and match no escape.
        for (const char c : utf8) {
            // Where char is signed, such bytes would be negative and fall under the test for
            // control characters below.
            const auto byte = static_cast<unsigned char>(c);
            switch (byte) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '/':
                m_out += "\\/";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    m_out += "\\u00";
                    m_out += hex[byte >> 4];
                    m_out += hex[byte & 0xF];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    void array(const QJsonArray& array, const QString& path, int depth)
    {
        // Returning early keeps an empty array on one line in the pretty form too; object does the
        // same.
        if (array.isEmpty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                m_out += ',';
            newline(depth + 1);
            value(array.at(i), path + QStringLiteral("[%1]").arg(i), depth + 1);
        }
        newline(depth);
        m_out += ']';
    }

    void object(const QJsonObject& object, const QString& path, int depth)
    {
        if (object.isEmpty()) {
            m_out += "{}";
            return;
        }
        // QJsonObject keeps its keys sorted by UTF-16 code units, which is the order we want.
        m_out += '{';
        bool first = true;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            string(it.key());
            m_out += m_pretty ? " : " : ":";
            // Paths are built as in JsonNode, so encoding and decoding errors name a member alike.
            value(it.value(), path.isEmpty() ? it.key() : path + u'.' + it.key(), depth + 1);
        }
        newline(depth);
        m_out += '}';
    }

    void newline(int depth)
    {
        if (!m_pretty)
            return;
        // For [1] at depth 0, the 1 stands on its own line after two spaces and the closing
        // bracket on the next with none.
        m_out += '\n';
        m_out.append(QByteArray(depth * 2, ' '));
    }

    bool m_pretty;
    QByteArray m_out;
};

} // namespace

QByteArray write(const QJsonValue& value, Format format)
{
    Writer writer(format);
    writer.value(value, {}, 0);
    return writer.take();
}

} // namespace JsonWriter
