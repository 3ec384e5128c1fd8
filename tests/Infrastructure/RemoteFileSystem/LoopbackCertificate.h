#pragma once

#include <QString>

// A self-signed certificate for 127.0.0.1 with its key, made once per test process with the
// openssl tool; the certificate doubles as the CA bundle a client trusts.
struct LoopbackCertificate {
    QString certificatePath;
    QString keyPath;

    // Fails the calling test (and returns empty paths) when openssl cannot make it.
    static const LoopbackCertificate& shared();
};
