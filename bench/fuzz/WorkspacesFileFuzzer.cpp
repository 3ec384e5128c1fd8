// Feeds arbitrary bytes to the reader of "workspaces.json". A file it cannot decode is moved
// aside whole, never left for the next save to overwrite; one it decodes is written back and
// reads the same, so a workspace once loaded can always be saved again.

#include "FuzzSupport.h"

#include "Domain/Support/AppError.h"
#include "Infrastructure/Persistence/WorkspaceFile.h"

#include <QDir>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = freshFolder(QStringLiteral("workspaces"));
    const QString path = folder + QStringLiteral("/workspaces.json");
    const QByteArray input = bytes(data, size);
    writeFile(path, input);

    const std::optional<WorkspacesFile> file = WorkspaceFile::read(path);
    if (!file) {
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        require(left.size() == 1 && left.first().startsWith(QStringLiteral("workspaces.json.corrupt-")),
                "an unreadable file is moved aside");
        require(readFile(folder + u'/' + left.first()) == input, "the moved file is unchanged");
        return 0;
    }
    require(readFile(path) == input, "a readable file is left as it is");
    const QString copy = folder + QStringLiteral("/again.json");
    try {
        WorkspaceFile::write(*file, copy);
    } catch (const AppError&) {
        require(false, "a file that was read can be written again");
    }
    require(WorkspaceFile::read(copy) == file, "what is written reads back the same");
    return 0;
}
