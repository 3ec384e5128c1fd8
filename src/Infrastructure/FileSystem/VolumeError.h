#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A volume that could not be unmounted or ejected.
class VolumeError : public AppError {
public:
    enum class Case {
        // The location is on no device the disk service manages (the root file system, a
        // network share, a folder that is gone).
        notEjectable,
        // The disk service (udisks2 on the system bus) cannot be reached.
        serviceUnavailable,
        // The disk service refused; `message` is its explanation (a busy volume, no permission).
        refused,
    };

    VolumeError(Case errorCase, QString message = {});

    Case errorCase() const { return m_case; }

    // "volume.error.not_ejectable", "volume.error.service_unavailable", "volume.error.refused"
    QString localizationKey() const override;
    // The key's text; for a refusal, the service's own message after it.
    QString description() const override;

private:
    Case m_case;
    QString m_message;
};
