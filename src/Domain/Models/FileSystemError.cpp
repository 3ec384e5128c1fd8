#include "Domain/Models/FileSystemError.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <cerrno>
#include <cstring>
#include <utility>

FileSystemError::FileSystemError(Case errorCase, QString path, int code)
    : m_case(errorCase)
    , m_path(std::move(path))
    , m_code(code)
{
}

FileSystemError FileSystemError::fromErrno(int code, const QString& path)
{
    Case errorCase = Case::other;
    switch (code) {
    case ENOENT:
        errorCase = Case::notFound;
        break;
    case EEXIST:
        errorCase = Case::alreadyExists;
        break;
    case EACCES:
    case EPERM:
        errorCase = Case::permissionDenied;
        break;
    case ENOTDIR:
        errorCase = Case::notAFolder;
        break;
    case EISDIR:
        errorCase = Case::isAFolder;
        break;
    case ENOTEMPTY:
        errorCase = Case::folderNotEmpty;
        break;
    case ENOSPC:
    case EDQUOT:
        errorCase = Case::noSpace;
        break;
    case EROFS:
        errorCase = Case::readOnlyVolume;
        break;
    case EXDEV:
        errorCase = Case::crossVolume;
        break;
    default:
        break;
    }
    return FileSystemError(errorCase, path, code);
}

QString FileSystemError::localizationKey() const
{
    switch (m_case) {
    case Case::notFound:
        return QStringLiteral("filesystem.error.not_found");
    case Case::alreadyExists:
        return QStringLiteral("filesystem.error.already_exists");
    case Case::permissionDenied:
        return QStringLiteral("filesystem.error.permission_denied");
    case Case::notAFolder:
        return QStringLiteral("filesystem.error.not_a_folder");
    case Case::isAFolder:
        return QStringLiteral("filesystem.error.is_a_folder");
    case Case::folderNotEmpty:
        return QStringLiteral("filesystem.error.folder_not_empty");
    case Case::noSpace:
        return QStringLiteral("filesystem.error.no_space");
    case Case::readOnlyVolume:
        return QStringLiteral("filesystem.error.read_only_volume");
    case Case::crossVolume:
        return QStringLiteral("filesystem.error.cross_volume");
    case Case::invalidName:
        return QStringLiteral("filesystem.error.invalid_name");
    case Case::trashUnavailable:
        return QStringLiteral("filesystem.error.trash_unavailable");
    case Case::other:
        break;
    }
    return QStringLiteral("filesystem.error.other");
}

QString FileSystemError::description() const
{
    // The item's name, as the user knows it; the full path only when it has no last component.
    // A refused name is shown as typed: its slashes are the reason it was refused.
    QString name = m_path;
    if (m_case != Case::invalidName) {
        while (name.size() > 1 && name.endsWith(u'/'))
            name.chop(1);
        const qsizetype slash = name.lastIndexOf(u'/');
        if (slash >= 0 && slash + 1 < name.size())
            name = name.mid(slash + 1);
    }
    QStringList arguments{FileNameBytes::displayed(name)};
    if (m_case == Case::other)
        arguments << QString::fromLocal8Bit(std::strerror(m_code));
    return L10n::format(localizationKey(), arguments);
}
