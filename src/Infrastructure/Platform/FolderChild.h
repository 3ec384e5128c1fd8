#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

// An entry of an open folder, reached relative to the folder's descriptor: a listing resolves
// only the entry's own name, not the whole path again for every child, which is most of a
// listing's kernel time when many threads read one folder. A path of its own is the same with
// `AT_FDCWD` and the path as the name.
//
// Extended attributes are read relative to the folder too where the kernel offers it
// (getxattrat and listxattrat, Linux 6.13); elsewhere by the entry's full path. Blocking; any
// thread; the folder's descriptor must stay open while the entry is used.
class FolderChild {
public:
    // `name` inside the folder open as `folder`; `path` is the entry's full path, for the calls
    // that have no relative form.
    FolderChild(int folder, QByteArray name, QByteArray path);
    // The item at `path` itself.
    explicit FolderChild(const QByteArray& path);

    const QByteArray& name() const { return m_name; }
    const QByteArray& path() const { return m_path; }

    // statx of the entry with the fields of `mask`; a final symbolic link is followed only when
    // `followLinks`. Nothing mounts on the way.
    bool status(struct statx& info, unsigned int mask, bool followLinks) const;
    // `open` of the entry with `flags`; -1 with errno on failure.
    int open(int flags) const;

    // The value of the entry's extended attribute `systemName` (as stored: "user.xdg.tags"),
    // following a final link; none when the item has no such attribute, its file system keeps
    // none or it cannot be read.
    std::optional<QByteArray> attribute(const char* systemName) const;
    // The system names of the entry's attributes, links followed; none when they cannot be read.
    std::optional<QList<QByteArray>> attributeNames() const;

private:
    int m_folder;
    QByteArray m_name;
    QByteArray m_path;
};
