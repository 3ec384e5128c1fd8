#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A failed extended-attribute call. Carries the C library's error number so that callers can
// tell a missing attribute (`isNoSuchAttribute`) from a real failure.
class ExtendedAttributeError : public AppError {
public:
    ExtendedAttributeError(int errorNumber, QString operation, QString path, QString name);

    int errorNumber() const { return m_errorNumber; }
    const QString& path() const { return m_path; }
    const QString& attributeName() const { return m_name; }

    // The item has no attribute of that name.
    bool isNoSuchAttribute() const;
    // The file system does not take extended attributes (of this namespace).
    bool isUnsupported() const;

    // "xattr.error.failed"
    QString localizationKey() const override;
    // The C library's text for the error number.
    QString description() const override;

private:
    int m_errorNumber;
    QString m_operation;
    QString m_path;
    QString m_name;
};
