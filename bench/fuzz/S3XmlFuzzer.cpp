// Feeds arbitrary bytes to every parser of S3's XML answers, as a hostile or broken server could
// send them.

#include "Infrastructure/RemoteFileSystem/InitiateMultipartUploadXMLParser.h"
#include "Infrastructure/RemoteFileSystem/ListBucketsXMLParser.h"
#include "Infrastructure/RemoteFileSystem/ListObjectsV2XMLParser.h"
#include "Infrastructure/RemoteFileSystem/S3ErrorXMLParser.h"
#include "Infrastructure/RemoteFileSystem/S3FirstETagXMLParser.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ListObjectsV2XMLParser page = ListObjectsV2XMLParser::parse(body);
    for (const auto& object : page.contents) {
        if (object.key.isEmpty())
            std::abort();
    }
    ListBucketsXMLParser::parse(body);
    S3ErrorXMLParser::parse(body);
    S3FirstETagXMLParser::parse(body);
    InitiateMultipartUploadXMLParser::parse(body);
    return 0;
}
