// Feeds arbitrary bytes to the transfer journal ("transfer-targets"), the list of folders whose
// leftovers the next start sweeps. Every folder it reads is one it could have written, and
// noting a folder keeps the others.

#include "FuzzSupport.h"

#include "Infrastructure/FileSystem/TransferTargetJournal.h"
#include "Infrastructure/Platform/AppFolders.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString journal = AppFolders::applicationSupport() + QStringLiteral("/transfer-targets");
    writeFile(journal, bytes(data, size));
    const QStringList folders = TransferTargetJournal::folders();
    for (const QString& folder : folders)
        require(!folder.isEmpty() && !folder.contains(u'\n'), "a noted folder is one line");

    const QString target = scratch();
    TransferTargetJournal::record({target});
    QStringList expected = folders;
    expected.removeAll(target);
    expected << target;
    expected = expected.mid(qMax<qsizetype>(0, expected.size() - 200));
    require(TransferTargetJournal::folders() == expected, "noting a folder keeps the others");
    return 0;
}
