#pragma once

#include <QString>

// The MIME type name that the shared MIME database gives a file by its name alone, answered from
// a process-wide cache. The database locks around every lookup and lower-cases the name once per
// wildcard pattern, so a listing of many files would spend most of its time there, one thread at
// a time. Names that only "*.ext" patterns can match share the answer of their suffix (from the
// first dot); any name that a pattern of another shape might match is looked up as it is. So the
// answer is always the database's own. Any thread, any number at once.
class FileNameContentTypes {
public:
    FileNameContentTypes() = delete;

    static QString forFileName(const QString& fileName);
};
