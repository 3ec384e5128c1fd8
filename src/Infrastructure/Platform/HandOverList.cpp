#include "Infrastructure/Platform/HandOverList.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Platform/AppFolders.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HandOverList {

bool isListName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^handover-[A-Za-z0-9]{6,64}$"));
    return form.match(name).hasMatch();
}

std::optional<QByteArray> take(const QString& name, const QString& folder)
{
    if (!isListName(name))
        return std::nullopt;
    const QString base = folder.isEmpty() ? AppFolders::privateTemporary() : folder;
    const QByteArray path = FileNameBytes::fromText(base + u'/' + name);
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    QByteArray contents;
    struct stat status {};
    const bool mine =
        ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid();
    bool usable = mine && status.st_size <= maxBytes;
    if (usable) {
        contents.resize(qsizetype(status.st_size));
        qsizetype done = 0;
        while (done < contents.size()) {
            const ssize_t got =
                ::read(descriptor, contents.data() + done, size_t(contents.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        usable = done == contents.size();
    }
    ::close(descriptor);
    // Read once: a list is a single hand-over.
    if (mine)
        ::unlink(path.constData());
    if (!usable)
        return std::nullopt;
    return contents;
}

} // namespace HandOverList
