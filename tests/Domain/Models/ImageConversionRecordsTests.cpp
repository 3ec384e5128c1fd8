/*
 * Covers the records used in image conversion: the format table, the set of formats that can be
 * written, the options, the outcome of one file and the error. The format's raw name and type
 * identifier tie these together, since encoding support is worked out from a list of writer
 * identifiers and returned as formats in a fixed order. Outcomes and errors are checked for the
 * data they carry and for the texts built from it.
 */
#include "Domain/Models/ConversionOutcome.h"
#include "Domain/Models/ImageConvertError.h"
#include "Domain/Models/ImageConvertOptions.h"
#include "Domain/Models/ImageEncodingSupport.h"
#include "Domain/Models/ImageFormat.h"

#include <gtest/gtest.h>

TEST(ImageFormat, Table)
{
    struct Case {
        ImageFormat format;
        const char* raw;
        const char* uti;
        bool lossy;
        bool flattens;
    };
    // The row order is part of the test, because it is compared with allImageFormats at the end.
    // Lossy and flattening are separate properties: HEIC is lossy but keeps alpha, while PDF is
    // not lossy yet flattens it.
    const Case cases[] = {
        {ImageFormat::png, "png", "public.png", false, false},
        {ImageFormat::jpeg, "jpeg", "public.jpeg", true, true},
        {ImageFormat::heic, "heic", "public.heic", true, false},
        {ImageFormat::webp, "webp", "org.webmproject.webp", true, false},
        {ImageFormat::pdf, "pdf", "com.adobe.pdf", false, true},
    };
    QList<ImageFormat> declared;
    for (const Case& c : cases) {
        declared.append(c.format);
        const QString raw = QString::fromUtf8(c.raw);
        EXPECT_EQ(rawName(c.format), raw);
        EXPECT_EQ(fromRaw<ImageFormat>(raw), c.format);
        EXPECT_EQ(utiIdentifier(c.format), QString::fromUtf8(c.uti));
        EXPECT_EQ(isLossy(c.format), c.lossy) << c.raw;
        EXPECT_EQ(flattensAlpha(c.format), c.flattens) << c.raw;
        // Without a translation table the label is its key.
        EXPECT_EQ(displayName(c.format), QStringLiteral("image_convert.format.") + raw);
    }
    // Fails when a format is added to or moved in the list without the same change in the table
    // above.
    EXPECT_EQ(allImageFormats(), declared);
}

TEST(ImageFormat, FromRawAcceptsOnlyTheExactRawValues)
{
    // Matching is exact: upper case, the short form "jpg", a leading space and an unlisted format
    // are all refused, with no trimming or aliases.
    for (const char* raw : {"PNG", "jpg", " png", "", "tiff", "Jpeg"})
        EXPECT_FALSE(fromRaw<ImageFormat>(QString::fromUtf8(raw)).has_value()) << raw;
}

TEST(ImageEncodingSupport, FromWriterTypeIdentifiers)
{
    using F = ImageFormat;
    struct Case {
        QStringList identifiers;
        QList<F> ordered;
    };
    // PNG, JPEG and PDF are available whatever the list says; HEIC and WebP need their identifier,
    // compared without regard to case. The result follows the order of the formats, not of the
    // input: WebP is listed before HEIC in the third row but comes out after it.
    const Case cases[] = {
        {{}, {F::png, F::jpeg, F::pdf}},
        {{"public.png", "public.tiff"}, {F::png, F::jpeg, F::pdf}},
        {{"org.webmproject.webp", "public.heic"}, {F::png, F::jpeg, F::heic, F::webp, F::pdf}},
        {{"PUBLIC.HEIC"}, {F::png, F::jpeg, F::heic, F::pdf}},
        {{"Org.WebMProject.WebP"}, {F::png, F::jpeg, F::webp, F::pdf}},
        // "public.heif" is another type and does not stand in for HEIC.
        {{"public.heif"}, {F::png, F::jpeg, F::pdf}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageEncodingSupport::fromWriterTypeIdentifiers(c.identifiers).orderedAvailable(),
                  c.ordered)
            << c.identifiers.join(u',').toStdString();

    // A default-built value offers nothing, unlike one built from an empty identifier list, which
    // still has PNG, JPEG and PDF.
    EXPECT_TRUE(ImageEncodingSupport{}.orderedAvailable().isEmpty());
}

TEST(ImageConvertOptions, EveryFieldCounts)
{
    // Each comparison below changes one field of this base, so a field left out of the equality
    // would make exactly one of them fail.
    const ImageConvertOptions base{ImageFormat::webp, 0.8, std::nullopt};
    EXPECT_EQ(base, (ImageConvertOptions{ImageFormat::webp, 0.8, std::nullopt}));
    EXPECT_NE(base, (ImageConvertOptions{ImageFormat::webp, 0.8, 1024}));
    EXPECT_NE(base, (ImageConvertOptions{ImageFormat::webp, 0.7, std::nullopt}));
    EXPECT_NE(base, (ImageConvertOptions{ImageFormat::png, 0.8, std::nullopt}));
}

TEST(ConversionOutcome, CasesCarryTheirPayloads)
{
    const QUrl source = QUrl::fromLocalFile("/pics/a.png");
    const QUrl output = QUrl::fromLocalFile("/pics/a.jpeg");

    const ConversionOutcome converted = ConversionOutcome::converted(source, output, 4096);
    // Fatal on failure, because the lines below dereference asConverted().
    ASSERT_TRUE(converted.isConverted());
    EXPECT_EQ(converted.source(), source);
    EXPECT_EQ(converted.asConverted()->output, output);
    EXPECT_EQ(converted.asConverted()->byteSize, 4096);
    // The accessor for the other case returns null, so callers have to test the pointer or the
    // case before reading a payload. source() works for both cases.
    EXPECT_EQ(converted.asSkipped(), nullptr);

    const ConversionOutcome skipped =
        ConversionOutcome::skipped(source, ConversionOutcome::SkipReason::notWritable);
    EXPECT_FALSE(skipped.isConverted());
    EXPECT_EQ(skipped.source(), source);
    EXPECT_EQ(skipped.asSkipped()->reason, ConversionOutcome::SkipReason::notWritable);

    EXPECT_NE(skipped, ConversionOutcome::skipped(source, ConversionOutcome::SkipReason::cancelled));
    // One byte more in the size makes a different outcome, so equality covers the payload and not
    // just the case and paths.
    EXPECT_NE(converted, ConversionOutcome::converted(source, output, 4097));
}

TEST(ImageConvertError, KeysAndLogTexts)
{
    using C = ImageConvertError::Case;
    const QUrl url = QUrl::fromLocalFile("/tmp/out.heic");
    // Each error has two texts: a snake_case key for localization and a description made of the
    // case name and the local path, as in encodeFailed(/tmp/out.heic), without the file scheme of
    // the URL.
    const std::tuple<C, const char*, const char*> cases[] = {
        {C::destinationCreationFailed, "image_convert.error.destination_creation_failed",
         "destinationCreationFailed(/tmp/out.heic)"},
        {C::encodeFailed, "image_convert.error.encode_failed", "encodeFailed(/tmp/out.heic)"},
        {C::pdfBuildFailed, "image_convert.error.pdf_build_failed",
         "pdfBuildFailed(/tmp/out.heic)"},
        {C::notWritable, "image_convert.error.not_writable", "notWritable(/tmp/out.heic)"},
    };
    for (const auto& [errorCase, key, text] : cases) {
        const ImageConvertError error(errorCase, url);
        EXPECT_EQ(error.localizationKey(), QString::fromUtf8(key));
        EXPECT_EQ(error.description(), QString::fromUtf8(text));
        EXPECT_EQ(error.url(), url);
    }
}
