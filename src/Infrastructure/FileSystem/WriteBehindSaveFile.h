#pragma once

#include <QSaveFile>

// A QSaveFile for large streamed files (downloads): what is written goes to a temporary file
// beside the target, which replaces the target on commit() only once it is complete and on disk.
// On Linux it starts the disk write-back of every few megabytes as soon as they are written, so
// the disk works while the next bytes arrive and commit()'s flush to disk finds little left
// instead of the whole file; elsewhere it is a plain QSaveFile.
//
// Open it with QIODevice::Unbuffered when the caller writes blocks of some kilobytes or more:
// each write then goes straight to the file without a copy into Qt's buffer. Blocking; one
// thread at a time.
class WriteBehindSaveFile : public QSaveFile {
public:
    explicit WriteBehindSaveFile(const QString& name);

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    void startWriteBack();

    qint64 m_written = 0;
    // Bytes before this offset have had their write-back started.
    qint64 m_writeBackStarted = 0;
};
