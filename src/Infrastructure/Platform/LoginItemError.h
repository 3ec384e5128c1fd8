#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// Why the login item could not be registered or unregistered. `detail` names the file and the
// system's reason.
class LoginItemError : public AppError {
public:
    enum class Case {
        invalidExecutable, // the program's path cannot be written into a start-up entry
        writeFailed,       // the start-up entry could not be written
        removeFailed,      // the start-up entry could not be deleted
    };

    LoginItemError(Case errorCase, QString detail);

    Case errorCase() const { return m_case; }

    QString localizationKey() const override;
    QString description() const override;

private:
    Case m_case;
    QString m_detail;
};
