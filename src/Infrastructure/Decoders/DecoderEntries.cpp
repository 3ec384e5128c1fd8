#include "Infrastructure/Decoders/DecoderEntries.h"

#include "Infrastructure/Decoders/LibheifCodec.h"
#include "Infrastructure/Decoders/PdfPageRenderer.h"

extern "C" __attribute__((visibility("default"))) const DecoderEntries* tessaplumeDecoderEntries()
{
    static const DecoderEntries entries{
        &LibheifCodec::isHeif, &LibheifCodec::facts,     &LibheifCodec::decode,
        &LibheifCodec::encode, &LibheifCodec::canEncode, &PdfPageRenderer::firstPage,
    };
    return &entries;
}
