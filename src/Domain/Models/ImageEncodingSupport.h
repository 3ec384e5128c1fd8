#pragma once

#include "Domain/Models/ImageFormat.h"

#include <QList>
#include <QSet>
#include <QStringList>

// Which output formats this system can encode. PNG, JPEG and PDF always; HEIC and WebP only when
// the image writers offer them. The live value for this machine comes from the image writers
// (`ImageWriterSupport::current()` in the infrastructure layer); this record holds the rule.
struct ImageEncodingSupport {
    QSet<ImageFormat> supported;

    // The support implied by the type identifiers the image writers can produce; the identifiers
    // are compared in lower case ("PUBLIC.HEIC" counts as "public.heic").
    static ImageEncodingSupport fromWriterTypeIdentifiers(const QStringList& typeIdentifiers);

    // The supported formats in declaration order (png, jpeg, heic, webp, pdf), for menus and
    // pickers; computed on each call.
    QList<ImageFormat> orderedAvailable() const;

    bool operator==(const ImageEncodingSupport&) const = default;
};
