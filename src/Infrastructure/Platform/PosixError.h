#pragma once

#include "Domain/Support/AppError.h"

// A failed system call, by its errno value. Any thread.
class PosixError : public AppError {
public:
    explicit PosixError(int errorNumber)
        : m_errorNumber(errorNumber)
    {
    }

    // The errno value of the call that failed now.
    static PosixError fromErrno();

    int errorNumber() const { return m_errorNumber; }

    // "posix.error"; the text comes from the system, in its language.
    QString localizationKey() const override;
    // The system's text for the error ("No such file or directory").
    QString description() const override;

private:
    int m_errorNumber;
};
