/*
 * Pins down the value types that describe a transfer from request to summary. An outcome sorts its
 * items into succeeded, skipped, failed and remaining, and derives from them the sources worth
 * retrying and the items that can be undone. A summary wraps an outcome with destination and
 * operation, which is enough to build a new request. The remaining tests cover the raw names of
 * the enumerations and the texts, payloads and equality of FileTransferError.
 */
#include "Domain/Models/FileTransferConflictPolicy.h"
#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferOperation.h"
#include "Domain/Models/FileTransferOutcome.h"
#include "Domain/Models/FileTransferRequest.h"
#include "Domain/Models/FileTransferResolution.h"
#include "Domain/Models/TransferSummary.h"
#include "Domain/Support/DataSizeText.h"

#include <gtest/gtest.h>

namespace {

QUrl local(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

} // namespace

TEST(FileTransferOutcome, DerivedListsKeepOrderAndLeaveOutTheRest)
{
    FileTransferOutcome outcome;
    // The second and fourth items are both marked as replacing something, but only the fourth has
    // a Trash location in its last field. That keeps it undoable while the second is left out.
    outcome.succeeded = {{local("/s/a"), local("/d/a"), false, false, std::nullopt},
                         {local("/s/b"), local("/d/b"), true, false, std::nullopt},
                         {local("/s/c"), local("/d/c 2"), false, false, std::nullopt},
                         {local("/s/e"), local("/d/e"), true, false, local("/t/files/e")}};
    outcome.skipped = {local("/s/skip")};
    outcome.failed = {{local("/s/x"), QStringLiteral("denied")},
                      {local("/s/y"), QStringLiteral("gone")}};
    outcome.cancelled = true;
    outcome.remaining = {local("/s/r1"), local("/s/r2")};

    // Skipped and remaining sources are not failures, so only the two failed ones appear, in their
    // original order.
    EXPECT_EQ(outcome.failedSources(), (QList<QUrl>{local("/s/x"), local("/s/y")}));
    EXPECT_EQ(
        outcome.undoableItems(),
        (QList<TransferredItem>{outcome.succeeded[0], outcome.succeeded[2], outcome.succeeded[3]}));

    // A replaced item that is not in the Trash cannot be brought back.
    FileTransferOutcome onlyReplacements;
    onlyReplacements.succeeded = {{local("/s/a"), local("/d/a"), true, false, std::nullopt}};
    EXPECT_TRUE(onlyReplacements.undoableItems().isEmpty());
    EXPECT_TRUE(onlyReplacements.failedSources().isEmpty());

    // A retry built from a summary covers only the failed sources, with the same destination
    // and operation.
    const TransferSummary summary{.outcome = outcome,
                                  .destination = local("/d"),
                                  .operation = FileTransferOperation::move};
    const FileTransferRequest retry{summary.outcome.failedSources(), summary.destination,
                                    summary.operation};
    EXPECT_EQ(retry.sources, (QList<QUrl>{local("/s/x"), local("/s/y")}));
    EXPECT_EQ(retry.operation, FileTransferOperation::move);
    // The id is not among the initializers above, yet it is set and differs from that of another
    // summary, so each summary gets its own by default.
    EXPECT_NE(summary.id, TransferSummary{}.id);
    EXPECT_FALSE(summary.id.isNull());
}

TEST(FileTransferVocabulary, EnumerationsRoundTripTheirRawNames)
{
    for (auto operation : {FileTransferOperation::move, FileTransferOperation::copy})
        EXPECT_EQ(fromRaw<FileTransferOperation>(rawName(operation)), operation);
    for (auto policy : {FileTransferConflictPolicy::replace, FileTransferConflictPolicy::skip,
                        FileTransferConflictPolicy::keepBoth})
        EXPECT_EQ(fromRaw<FileTransferConflictPolicy>(rawName(policy)), policy);
    EXPECT_EQ(rawName(FileTransferConflictPolicy::keepBoth), QStringLiteral("keepBoth"));
    // Raw names are matched with case: "keepboth" and "Copy" give no value instead of the nearest
    // policy or operation.
    EXPECT_EQ(fromRaw<FileTransferConflictPolicy>(QStringLiteral("keepboth")), std::nullopt);
    EXPECT_EQ(fromRaw<FileTransferOperation>(QStringLiteral("Copy")), std::nullopt);
    // The flag beside the policy takes part in equality, so two resolutions with the same policy
    // can still differ.
    EXPECT_NE((FileTransferResolution{FileTransferConflictPolicy::skip, true}),
              (FileTransferResolution{FileTransferConflictPolicy::skip, false}));
}

TEST(FileTransferError, TextsFollowTheCase)
{
    // The expected text uses the same formatter as the error, so the test checks which sizes
    // appear and in what order, not how a size is written.
    const auto size = [](qint64 bytes) { return DataSizeText::format(bytes); };
    // The key keeps its %@ placeholders, while the description has them filled, required size
    // first and available size second. Cancelled and verificationFailed have no key of their own
    // and fall back to a general sentence with a number; 3 and 4 match the zero-based places of
    // their rows here, so reordering the error cases could change these texts.
    const struct {
        FileTransferError error;
        QString key;
        QString description;
    } cases[] = {
        {FileTransferError::cannotMoveIntoSelfOrDescendant(),
         QStringLiteral("transfer.error.into_self"), QStringLiteral("transfer.error.into_self")},
        {FileTransferError::insufficientSpace(5'000'000'000, 1'500'000),
         QStringLiteral("transfer.error.insufficient_space %@ %@"),
         QStringLiteral("transfer.error.insufficient_space ") + size(5'000'000'000) + u' '
             + size(1'500'000)},
        {FileTransferError::sameLocation(), QString(), QString()},
        {FileTransferError::cancelled(),
         QStringLiteral("The operation couldn’t be completed. (%@ error %lld.)"),
         QStringLiteral("The operation couldn’t be completed. (Tessaplume.FileTransferError "
                        "error 3.)")},
        {FileTransferError::verificationFailed(),
         QStringLiteral("The operation couldn’t be completed. (%@ error %lld.)"),
         QStringLiteral("The operation couldn’t be completed. (Tessaplume.FileTransferError "
                        "error 4.)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.localizationKey(), c.key) << c.key.toStdString();
        EXPECT_EQ(c.error.description(), c.description) << c.key.toStdString();
        // what() returns bytes, so it is decoded as UTF-8 before the comparison; the curly
        // apostrophe in the general sentence would not survive a Latin-1 reading.
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.description);
    }

    const FileTransferError space = FileTransferError::insufficientSpace(10, 3);
    EXPECT_EQ(space.errorCase(), FileTransferError::Case::insufficientSpace);
    EXPECT_EQ(space.requiredBytes(), 10);
    EXPECT_EQ(space.availableBytes(), 3);
    // Equality includes the byte counts: the same case with 4 instead of 3 available bytes is
    // another error.
    EXPECT_FALSE(space == FileTransferError::insufficientSpace(10, 4));
    EXPECT_TRUE(FileTransferError::cancelled() == FileTransferError::cancelled());

    try {
        throw FileTransferError::cancelled();
    } catch (const AppError& error) {
        // Catching by reference to the base type keeps the thrown object whole, so its own key can
        // still be read through AppError. An error outside that hierarchy would pass this handler
        // and fail the test.
        EXPECT_EQ(error.localizationKey(), FileTransferError::cancelled().localizationKey());
    }
}
