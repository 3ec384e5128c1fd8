#include "Infrastructure/ImageConversion/HeifCodec.h"

#include "Infrastructure/Decoders/DecoderEntries.h"
#include "Infrastructure/Decoders/DecoderLibrary.h"

namespace HeifCodec {

bool isHeif(const QByteArray& head)
{
    // Every HEIF file opens with an ISO media "ftyp" box; other files need no libheif to tell.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const DecoderEntries* decoders = DecoderLibrary::entries();
    return decoders && decoders->isHeif(head);
}

std::optional<Facts> facts(const QString& path)
{
    const DecoderEntries* decoders = DecoderLibrary::entries();
    return decoders ? decoders->heifFacts(path) : std::nullopt;
}

QImage decode(const QString& path)
{
    const DecoderEntries* decoders = DecoderLibrary::entries();
    return decoders ? decoders->heifDecode(path) : QImage();
}

std::optional<QByteArray> encode(const QImage& image, double quality)
{
    const DecoderEntries* decoders = DecoderLibrary::entries();
    return decoders ? decoders->heifEncode(image, quality) : std::nullopt;
}

bool canEncode()
{
    const DecoderEntries* decoders = DecoderLibrary::entries();
    return decoders && decoders->heifCanEncode();
}

} // namespace HeifCodec
