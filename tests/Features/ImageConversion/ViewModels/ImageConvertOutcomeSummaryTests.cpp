/*
 * Checks how a finished batch of conversions is put into words: partly done, cancelled, or failed
 * altogether. The outcomes are made by hand and no file is touched. Expected texts go through the
 * same localization calls, so the checks pin the key and arguments rather than a language.
 */
#include "Features/ImageConversion/ViewModels/ImageConvertOutcomeSummary.h"

#include "Domain/Support/Localization.h"

#include <gtest/gtest.h>

namespace {

using SkipReason = ConversionOutcome::SkipReason;

// Source and result share one URL, since only the kind of outcome matters to these tests.
ConversionOutcome done(int i)
{
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/p/%1.png").arg(i));
    return ConversionOutcome::converted(source, source, 10);
}

ConversionOutcome skipped(SkipReason reason)
{
    return ConversionOutcome::skipped(QUrl::fromLocalFile("/p/x.png"), reason);
}

} // namespace

TEST(ImageConvertOutcomeSummary, WordsPartialAndCancelledRuns)
{
    // Three conversions and two failures, passed in that order as 3 and 2. The differing reasons
    // do not matter for this message.
    const ImageConvertOutcomeSummary partial({done(1), skipped(SkipReason::notAnImage), done(2),
                                              skipped(SkipReason::decodeFailed), done(3)});
    EXPECT_EQ(partial.successCount(), 3);
    EXPECT_EQ(partial.partialMessage(),
              L10n::format("image_convert.result.partial %lld %lld", {"3", "2"}));

    // Cancelled files choose the cancelled wording even though one file failed to be written.
    const ImageConvertOutcomeSummary cancelled({done(1), done(2), skipped(SkipReason::writeFailed),
                                                skipped(SkipReason::cancelled),
                                                skipped(SkipReason::cancelled)});
    EXPECT_EQ(cancelled.cancelledCount(), 2);
    EXPECT_EQ(cancelled.partialMessage(),
              L10n::format("image_convert.result.cancelled %lld", {"2"}));
}

TEST(ImageConvertOutcomeSummary, NamesTheOneReasonEveryFileFailedFor)
{
    // A specific message needs one reason shared by all files. Mixed reasons and an empty list
    // fall back to the general one, and so does a run where each file was cancelled, although its
    // reasons agree.
    const struct {
        QList<ConversionOutcome> outcomes;
        const char* key;
    } cases[] = {
        {{skipped(SkipReason::encodeUnsupported), skipped(SkipReason::encodeUnsupported)},
         "image_convert.error.encode_unsupported"},
        {{skipped(SkipReason::notWritable)}, "image_convert.error.not_writable"},
        {{skipped(SkipReason::notAnImage), skipped(SkipReason::notWritable)},
         "image_convert.error.all_failed"},
        {{skipped(SkipReason::cancelled), skipped(SkipReason::cancelled)},
         "image_convert.error.all_failed"},
        {{}, "image_convert.error.all_failed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageConvertOutcomeSummary(c.outcomes).allFailedMessage(), L10n::text(c.key))
            << c.key;
}
