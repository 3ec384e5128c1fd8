#pragma once

#include <QString>

#include <functional>

// What the user is asked before the first password goes to an SSH server whose host key the trust
// store has never seen: the server and its key as OpenSSH shows them.
struct HostKeyQuestion {
    QString host;
    int port = 0;
    // The key's type as the server names it ("ssh-ed25519").
    QString keyType;
    // "SHA256:" and the unpadded Base64 of the key's SHA-256 digest.
    QString fingerprint;

    bool operator==(const HostKeyQuestion&) const = default;
};

// Answers a HostKeyQuestion: true to trust the key (it is then pinned), false to refuse it. Called
// on the client's worker thread and may block it until the user has answered.
using HostKeyQuestionHandler = std::function<bool(const HostKeyQuestion&)>;
