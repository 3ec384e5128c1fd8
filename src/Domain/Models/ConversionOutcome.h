#pragma once

#include <QUrl>

#include <variant>

// What became of one source file of a conversion batch: converted into an output file, or skipped
// for a reason. A plain value that crosses from the conversion worker to the main thread.
struct ConversionOutcome {
    enum class SkipReason {
        notAnImage,
        decodeFailed,
        encodeUnsupported,
        encodeFailed,
        writeFailed,
        notWritable,
        cancelled,
    };

    struct Converted {
        QUrl source;
        QUrl output;
        // The output file's size in bytes.
        qint64 byteSize = 0;

        bool operator==(const Converted&) const = default;
    };

    struct Skipped {
        QUrl source;
        SkipReason reason = SkipReason::notAnImage;

        bool operator==(const Skipped&) const = default;
    };

    std::variant<Converted, Skipped> value;

    static ConversionOutcome converted(const QUrl& source, const QUrl& output, qint64 byteSize);
    static ConversionOutcome skipped(const QUrl& source, SkipReason reason);

    bool isConverted() const { return std::holds_alternative<Converted>(value); }
    // The source file of either case.
    const QUrl& source() const;
    // The payload of the case held, else null.
    const Converted* asConverted() const { return std::get_if<Converted>(&value); }
    const Skipped* asSkipped() const { return std::get_if<Skipped>(&value); }

    bool operator==(const ConversionOutcome&) const = default;
};

size_t qHash(ConversionOutcome::SkipReason reason, size_t seed = 0) noexcept;
