#pragma once

#include <QByteArray>
#include <QString>

// The text that names an SSH host key everywhere (trust file, editor, activity log, errors):
// "SHA256:" + unpadded standard Base64 of the SHA-256 digest of the key's wire encoding
// (RFC 4253 6.6 public-key blob). Pure functions; any thread.
namespace SSHHostKeyFingerprint {

struct Result {
    QString fingerprint;
    // The name the key gives itself ("ssh-ed25519"), or "unknown".
    QString algorithm;
};

Result compute(const QByteArray& wireFormat);

// The leading SSH string of a key blob when its length is 1 to 64 bytes and valid UTF-8;
// "unknown" otherwise.
QString algorithmName(const QByteArray& wireFormat);

} // namespace SSHHostKeyFingerprint
