#pragma once

#include <QString>

// One complete reply of an FTP control connection.
struct FTPReply {
    int code = 0;
    // The text of the reply's last line after the code and its separator.
    QString message;
    // Bytes from the start of the buffer that belong to this reply.
    qsizetype consumed = 0;

    bool operator==(const FTPReply&) const = default;
};
