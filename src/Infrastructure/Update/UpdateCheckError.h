#pragma once

#include "Domain/Support/AppError.h"

#include <QString>
#include <QUrl>

// Why an update check failed. `description()` is the text the user is shown.
class UpdateCheckError : public AppError {
public:
    enum class Case {
        network,            // transport failure; `detail` is its description
        badStatus,          // HTTP status outside 200-299; `statusCode`
        decode,             // the body is no version record; `detail` is the decoder's text
        missingBundleBuild, // the app's own build is not an integer
        foreignDownload,    // the feed's download page is not https on its own host; `detail`
    };

    static UpdateCheckError network(QString detail);
    static UpdateCheckError badStatus(int statusCode);
    static UpdateCheckError decode(QString detail);
    static UpdateCheckError missingBundleBuild();
    static UpdateCheckError foreignDownload(const QUrl& download);

    Case errorCase() const { return m_case; }
    int statusCode() const { return m_statusCode; }
    const QString& detail() const { return m_detail; }

    // "update.error.network", "update.error.bad_status %lld", "update.error.decode",
    // "update.error.bundle_build", "update.error.foreign_download %@".
    QString localizationKey() const override;
    QString description() const override;

private:
    UpdateCheckError(Case errorCase, int statusCode, QString detail);

    Case m_case;
    int m_statusCode;
    QString m_detail;
};
