#include "Infrastructure/Search/VisibleTreeWalk.h"

#include "Domain/Models/FileItem.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/HiddenFileList.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

struct Child {
    QString path;
    QString name;
    bool isDirectory = false;
};

// The visible children of a folder in name order; none when it cannot be listed.
std::optional<std::vector<Child>> visibleChildren(const QString& folderPath)
{
    const QByteArray encoded = FileNameBytes::fromText(folderPath);
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(descriptor));
    if (!directory) {
        ::close(descriptor);
        return std::nullopt;
    }
    const QStringList listed = HiddenFileList::names(folderPath);
    const QSet<QString> hidden(listed.begin(), listed.end());
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    std::vector<Child> children;
    while (const dirent* entry = ::readdir(directory.get())) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = FileNameBytes::toText(entry->d_name);
        if (hidden.contains(name))
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isDirectory = ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                          && S_ISDIR(status.st_mode);
        }
        children.push_back({prefix + name, name, isDirectory});
    }
    std::sort(children.begin(), children.end(),
              [](const Child& left, const Child& right) { return left.name < right.name; });
    return children;
}

} // namespace

bool VisibleTreeWalk::walk(
    const QString& folderPath, qsizetype limit,
    const std::function<bool(const QString& path, const QString& name)>& visit)
{
    std::optional<std::vector<Child>> top = visibleChildren(folderPath);
    if (!top)
        return false;
    // Each level's remaining children, reversed so the next one is at the back.
    std::vector<std::vector<Child>> levels;
    std::reverse(top->begin(), top->end());
    levels.push_back(std::move(*top));
    qsizetype visited = 0;
    while (!levels.empty()) {
        if (levels.back().empty()) {
            levels.pop_back();
            continue;
        }
        const Child child = std::move(levels.back().back());
        levels.back().pop_back();
        if (visited >= limit)
            return true;
        ++visited;
        if (!visit(child.path, child.name))
            return true;
        if (child.isDirectory && !FileItem::isApplicationBundle(std::nullopt, true, child.name)) {
            if (std::optional<std::vector<Child>> children = visibleChildren(child.path)) {
                std::reverse(children->begin(), children->end());
                levels.push_back(std::move(*children));
            }
        }
    }
    return true;
}
