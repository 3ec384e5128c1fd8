// Feeds arbitrary bytes to the parser of the "227 Entering Passive Mode" reply. It either throws
// RemoteFileSystemError or gives four octets in range.

#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/FTPPassiveAddress.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const FTPPassiveAddress address = FTPPassiveAddress::parse(message);
        const QStringList octets = address.ip.split(u'.');
        if (octets.size() != 4)
            std::abort();
        for (const QString& octet : octets) {
            bool ok = false;
            const int value = octet.toInt(&ok);
            if (!ok || value < 0 || value > 255)
                std::abort();
        }
        FTPPassiveAddress::isPrivateOrUnspecified(address.ip);
    } catch (const RemoteFileSystemError&) {
    }
    return 0;
}
