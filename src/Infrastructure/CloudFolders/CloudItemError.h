#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// A refused download or eviction of a cloud item.
class CloudItemError : public AppError {
public:
    enum class Case {
        // The item is not kept by a cloud service (on this system none is).
        notCloudItem,
    };

    CloudItemError(Case errorCase, QString path);

    Case errorCase() const { return m_case; }
    const QString& path() const { return m_path; }

    // "cloud.error.not_cloud_item"
    QString localizationKey() const override;
    QString description() const override;

private:
    Case m_case;
    QString m_path;
};
