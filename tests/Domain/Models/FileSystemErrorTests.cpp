/*
 * Checks how POSIX errno values become FileSystemError cases: each table row goes through
 * fromErrno with a path and is compared on case, stored number and localization key.
 */
#include "Domain/Models/FileSystemError.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(FileSystemError, SystemErrorsMapToCasesAndKeepTheirNumber)
{
    struct Case {
        int code;
        FileSystemError::Case expected;
        const char* key;
    };
    // EACCES and EPERM share one case and one key, so only code() still tells them apart. EIO has
    // no case of its own here: it lands in other but keeps its number.
    const Case cases[] = {
        {ENOENT, FileSystemError::Case::notFound, "filesystem.error.not_found"},
        {EEXIST, FileSystemError::Case::alreadyExists, "filesystem.error.already_exists"},
        {EACCES, FileSystemError::Case::permissionDenied, "filesystem.error.permission_denied"},
        {EPERM, FileSystemError::Case::permissionDenied, "filesystem.error.permission_denied"},
        {ENOTDIR, FileSystemError::Case::notAFolder, "filesystem.error.not_a_folder"},
        {ENOSPC, FileSystemError::Case::noSpace, "filesystem.error.no_space"},
        {EROFS, FileSystemError::Case::readOnlyVolume, "filesystem.error.read_only_volume"},
        {EXDEV, FileSystemError::Case::crossVolume, "filesystem.error.cross_volume"},
        {EIO, FileSystemError::Case::other, "filesystem.error.other"},
    };
    for (const Case& testCase : cases) {
        const FileSystemError error = FileSystemError::fromErrno(testCase.code, "/a/b/c.txt");
        // The key is streamed as a label because a bare mismatch would not show which row failed.
        EXPECT_EQ(error.errorCase(), testCase.expected) << testCase.key;
        EXPECT_EQ(error.code(), testCase.code) << testCase.key;
        EXPECT_EQ(error.localizationKey(), testCase.key);
    }
}
