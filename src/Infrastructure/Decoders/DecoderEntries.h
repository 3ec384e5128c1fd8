#pragma once

#include "Infrastructure/ImageConversion/HeifCodec.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// What the decoder library (libtessaplume-decoders) hands the app: HEIF reading and writing
// through libheif and PDF pages through Qt PDF, so that neither library nor their codecs load
// before a picture needs them. The library needs nothing from the executable. Any thread.
struct DecoderEntries {
    bool (*isHeif)(const QByteArray& head);
    std::optional<HeifCodec::Facts> (*heifFacts)(const QString& path);
    QImage (*heifDecode)(const QString& path);
    std::optional<QByteArray> (*heifEncode)(const QImage& image, double quality);
    bool (*heifCanEncode)();
    QImage (*pdfFirstPage)(const QString& path, int maxPixel);
};

#define TESSAPLUME_DECODERS_ENTRY_SYMBOL "tessaplumeDecoderEntries"
