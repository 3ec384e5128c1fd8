#include "LoopbackCertificate.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

const LoopbackCertificate& LoopbackCertificate::shared()
{
    static QTemporaryDir folder;
    static const LoopbackCertificate certificate = [] {
        LoopbackCertificate made{folder.filePath(QStringLiteral("cert.pem")),
                                 folder.filePath(QStringLiteral("key.pem"))};
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                       made.keyPath, QStringLiteral("-out"), made.certificatePath});
        const bool finished = openssl.waitForFinished(30000);
        if (!finished || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl could not make a certificate: "
                          << openssl.readAllStandardError().toStdString();
            return LoopbackCertificate{};
        }
        return made;
    }();
    return certificate;
}
