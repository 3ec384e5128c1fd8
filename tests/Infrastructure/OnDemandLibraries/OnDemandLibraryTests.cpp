#include "Infrastructure/OnDemandLibraries/OnDemandLibrary.h"

#include <archive.h>

#include <gtest/gtest.h>

// The library the headers describe is the one that loads: its own answer matches them.
TEST(OnDemandLibrary, LoadsTheLibraryItsHeadersDescribe)
{
    const auto version =
        OnDemandLibraries::libarchive().resolve<int (*)()>("archive_version_number");
    ASSERT_TRUE(version);
    EXPECT_EQ(version() / 1000000, ARCHIVE_VERSION_NUMBER / 1000000);
}

// Without its library an entry fails as the library fails a call, never as a success: a status
// is the failure code, a handle null, an error text says what is missing.
TEST(OnDemandLibrary, AMissingLibraryAnswersEveryCallAsAFailure)
{
    OnDemandLibrary missing("libtessaplume-missing.so.0", ARCHIVE_FATAL);
    EXPECT_EQ(missing.resolve<int (*)()>("archive_version_number"), nullptr);
    EXPECT_EQ(missing.failure<int>(), ARCHIVE_FATAL);
    EXPECT_EQ(missing.failure<archive*>(), nullptr);
    EXPECT_STRNE(missing.failure<const char*>(), "");
}
