/*
 * Checks the decision that `FileEditAccess::decide` makes from a set of file facts and a user
 * identity, without touching a real file. The helpers build a baseline of both, and the test bends
 * one fact at a time before putting it in a table. Each row is decided separately, and the four
 * resulting blocks (permissions, lock, hidden, notes) are compared one by one, so a failure names
 * both the row and the right that differs.
 */
#include "Infrastructure/FileSystem/FileEditAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Block = FileEditBlock;

// The user id doubles as the primary group id, so `user(2000)` is in group 2000 and reaches the
// file's group 100 only when 100 is passed in `groups`.
UserIdentity user(uid_t uid, QList<gid_t> groups = {})
{
    UserIdentity identity;
    identity.user = uid;
    identity.group = uid;
    identity.supplementaryGroups = groups;
    return identity;
}

// The user id 0 is set along with three explicit privilege flags; `user(0)` by itself would leave
// those flags at their defaults.
UserIdentity administrator()
{
    UserIdentity identity = user(0);
    identity.actsAsOwner = identity.overridesPermissions = identity.setsImmutable = true;
    return identity;
}

// A file of user 1000, group 100, in a folder of the same owner.
FileEditAccess::Facts file(mode_t mode, mode_t folderMode = 0755)
{
    FileEditAccess::Facts facts;
    facts.mode = S_IFREG | mode;
    facts.owner = 1000;
    facts.group = 100;
    facts.folderMode = S_IFDIR | folderMode;
    facts.folderOwner = 1000;
    facts.folderGroup = 100;
    return facts;
}

} // namespace

TEST(FileEditAccessTest, RefusesWhatTheKernelWouldRefuse)
{
    FileEditAccess::Facts dotted = file(0644);
    dotted.nameStartsWithDot = true;
    FileEditAccess::Facts readOnly = file(0644);
    readOnly.readOnlyVolume = true;
    FileEditAccess::Facts noAttributes = file(0644);
    noAttributes.keepsExtendedAttributes = false;
    FileEditAccess::Facts fifo = file(0644);
    fifo.mode = S_IFIFO | 0644;
    FileEditAccess::Facts unreadableFolder = file(0644);
    // An empty folder mode stands for a folder whose mode is not known. The expected result
    // refuses hiding as if the folder were not writable, while notes, which depend on the file,
    // stay allowed.
    unreadableFolder.folderMode.reset();
    struct Case {
        const char* what;
        FileEditAccess::Facts facts;
        UserIdentity who;
        FileAttributeAccess expected;
    };
    // The expected blocks are listed as permissions, lock, hidden, notes. Take the stranger: user
    // 2000 is neither owner 1000 nor in group 100, so the "other" bits count. Folder 0755 gives
    // them no write, which blocks hiding, and file 0644 gives them no write, which blocks notes.
    // With folder 0772 the others may write but not search, and hiding is still refused.
    const Case cases[] = {
        {"owner without privilege",
         file(0644),
         user(1000),
         {Block::none, Block::noLockPrivilege, Block::none, Block::none}},
        {"administrator", file(0400, 0555), administrator(), {}},
        {"group member, group may write",
         file(0664, 0775),
         user(2000, {100}),
         {Block::notOwner, Block::notOwner, Block::none, Block::none}},
        {"stranger",
         file(0644),
         user(2000),
         {Block::notOwner, Block::notOwner, Block::folderNotWritable, Block::itemNotWritable}},
        {"others may write, not search the folder",
         file(0666, 0772),
         user(2000),
         {Block::notOwner, Block::notOwner, Block::folderNotWritable, Block::none}},
        {"owner of a read-only file",
         file(0444),
         user(1000),
         {Block::none, Block::noLockPrivilege, Block::none, Block::itemNotWritable}},
        {"dot file",
         dotted,
         user(1000),
         {Block::none, Block::noLockPrivilege, Block::hiddenByName, Block::none}},
        {"read-only volume",
         readOnly,
         administrator(),
         {Block::readOnlyVolume, Block::readOnlyVolume, Block::readOnlyVolume,
          Block::readOnlyVolume}},
        {"no extended attributes",
         noAttributes,
         user(1000),
         {Block::none, Block::noLockPrivilege, Block::none, Block::noExtendedAttributes}},
        {"FIFO",
         fifo,
         administrator(),
         {Block::none, Block::unsupportedItem, Block::none, Block::unsupportedItem}},
        {"folder cannot be read",
         unreadableFolder,
         user(1000),
         {Block::none, Block::noLockPrivilege, Block::folderNotWritable, Block::none}},
    };
    for (const Case& c : cases) {
        const FileAttributeAccess access = FileEditAccess::decide(c.facts, c.who);
        EXPECT_EQ(access.permissions, c.expected.permissions) << c.what;
        EXPECT_EQ(access.lock, c.expected.lock) << c.what;
        EXPECT_EQ(access.hidden, c.expected.hidden) << c.what;
        EXPECT_EQ(access.notes, c.expected.notes) << c.what;
    }
}
