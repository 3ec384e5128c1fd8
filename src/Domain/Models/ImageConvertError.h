#pragma once

#include "Domain/Support/AppError.h"

#include <QUrl>

// A failure of the image writer, carrying the file concerned. Its text reaches only the log:
// the conversion job reports skipped files through their skip reasons instead.
class ImageConvertError : public AppError {
public:
    enum class Case { destinationCreationFailed, encodeFailed, pdfBuildFailed, notWritable };

    ImageConvertError(Case errorCase, const QUrl& url);

    Case errorCase() const { return m_case; }
    const QUrl& url() const { return m_url; }

    // "image_convert.error.destination_creation_failed", ... one key per case.
    QString localizationKey() const override;
    // The case name and the file, as a log line shows them: "encodeFailed(/path/out.jpg)".
    QString description() const override;

    bool operator==(const ImageConvertError& other) const;

private:
    Case m_case;
    QUrl m_url;
};
