#include "Infrastructure/FileSystem/FileEditAccess.h"

#include "Domain/Support/FileNameBytes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>

namespace FileEditAccess {

namespace {

// The permission class the kernel picks for `who`: owner, else group, else others.
bool grants(mode_t mode, uid_t owner, gid_t group, const UserIdentity& who, mode_t ownerBits)
{
    const mode_t bits = owner == who.user      ? ownerBits
                        : who.isInGroup(group) ? mode_t(ownerBits >> 3)
                                               : mode_t(ownerBits >> 6);
    return (mode & bits) == bits;
}

} // namespace

FileAttributeAccess decide(const Facts& facts, const UserIdentity& who)
{
    FileAttributeAccess access;
    const bool owns = facts.owner == who.user || who.actsAsOwner;
    const bool fileOrFolder = S_ISREG(facts.mode) || S_ISDIR(facts.mode);

    if (facts.readOnlyVolume)
        access.permissions = FileEditBlock::readOnlyVolume;
    else if (!owns)
        access.permissions = FileEditBlock::notOwner;

    if (!fileOrFolder)
        access.lock = FileEditBlock::unsupportedItem;
    else if (facts.readOnlyVolume)
        access.lock = FileEditBlock::readOnlyVolume;
    else if (!owns)
        access.lock = FileEditBlock::notOwner;
    else if (!who.setsImmutable)
        access.lock = FileEditBlock::noLockPrivilege;

    // The folder's ".hidden" list is replaced as a whole: the folder must take a new entry.
    if (facts.nameStartsWithDot)
        access.hidden = FileEditBlock::hiddenByName;
    else if (facts.readOnlyVolume)
        access.hidden = FileEditBlock::readOnlyVolume;
    else if (!facts.folderMode
             || !(who.overridesPermissions
                  || grants(*facts.folderMode, facts.folderOwner, facts.folderGroup, who,
                            S_IWUSR | S_IXUSR)))
        access.hidden = FileEditBlock::folderNotWritable;

    // User extended attributes exist on files and folders only, and writing one needs write
    // permission on the item.
    if (!fileOrFolder)
        access.notes = FileEditBlock::unsupportedItem;
    else if (facts.readOnlyVolume)
        access.notes = FileEditBlock::readOnlyVolume;
    else if (!facts.keepsExtendedAttributes)
        access.notes = FileEditBlock::noExtendedAttributes;
    else if (!(who.overridesPermissions
               || grants(facts.mode, facts.owner, facts.group, who, S_IWUSR)))
        access.notes = FileEditBlock::itemNotWritable;
    return access;
}

std::optional<FileAttributeAccess> read(const QString& path)
{
    const QByteArray file = FileNameBytes::fromText(path);
    struct stat item {};
    if (path.isEmpty() || ::lstat(file.constData(), &item) != 0)
        return std::nullopt;
    Facts facts;
    facts.mode = item.st_mode;
    facts.owner = item.st_uid;
    facts.group = item.st_gid;
    const QFileInfo info(path);
    facts.nameStartsWithDot = info.fileName().startsWith(u'.');
    struct stat folder {};
    if (::stat(FileNameBytes::fromText(info.absolutePath()).constData(), &folder) == 0) {
        facts.folderMode = folder.st_mode;
        facts.folderOwner = folder.st_uid;
        facts.folderGroup = folder.st_gid;
    }
    struct statvfs volume {};
    facts.readOnlyVolume =
        ::statvfs(file.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
    // A name nobody sets: "no such attribute" means the volume keeps them.
    if (S_ISREG(item.st_mode) || S_ISDIR(item.st_mode)) {
        const ssize_t probed = ::lgetxattr(file.constData(), "user.tessaplume.probe", nullptr, 0);
        facts.keepsExtendedAttributes = probed >= 0 || errno != ENOTSUP;
    }
    return decide(facts, UserIdentity::current());
}

} // namespace FileEditAccess
