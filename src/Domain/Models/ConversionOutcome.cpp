/*
 * Builds the two kinds of conversion outcome and finds the source file in either.
 */
#include "Domain/Models/ConversionOutcome.h"

#include <QHashFunctions>

ConversionOutcome ConversionOutcome::converted(const QUrl& source, const QUrl& output,
                                               qint64 byteSize)
{
    return ConversionOutcome{Converted{source, output, byteSize}};
}

ConversionOutcome ConversionOutcome::skipped(const QUrl& source, SkipReason reason)
{
    return ConversionOutcome{Skipped{source, reason}};
}

const QUrl& ConversionOutcome::source() const
{
    if (const Converted* converted = asConverted())
        return converted->source;
    // With two cases, what is not converted must be skipped. The returned reference points into
    // this outcome and must not outlive it.
    return std::get<Skipped>(value).source;
}

size_t qHash(ConversionOutcome::SkipReason reason, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(reason), seed);
}
