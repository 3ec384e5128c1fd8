#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error type the app throws. Each domain's error (remote file system, transfer,
// theme, update ...) derives from it, names its case's localisation key and describes itself in
// the user's language. Futures carry these errors across threads unchanged.
class AppError : public std::exception {
public:
    // The localisation key of the case ("remote.error.connection_failed").
    virtual QString localizationKey() const = 0;
    // The text shown to the user and written to the log after "<operation> failed: ".
    virtual QString description() const = 0;

    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};
