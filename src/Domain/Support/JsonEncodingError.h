#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A value that JSON cannot hold (a non-finite number, an invalid date). Nothing is written when
// encoding fails.
class JsonEncodingError : public AppError {
public:
    JsonEncodingError(QString path, QString detail);

    const QString& path() const { return m_path; }

    QString localizationKey() const override;
    QString description() const override;

private:
    QString m_path;
    QString m_detail;
};
