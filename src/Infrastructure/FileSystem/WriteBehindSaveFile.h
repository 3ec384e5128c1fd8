#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A save file for large streamed files (downloads): what is written goes to a hidden temporary
// beside the target, which replaces the target on commit() only once it is complete and on disk;
// a file dropped without commit() leaves nothing behind. Only a target that was there when the
// file was opened is replaced: one that another program made meanwhile stays, and commit() fails. The target is reached by its name's bytes
// (FileNameBytes), whatever they are, and the temporary's own name is short, so a target whose
// name fills the file system's limit still gets one. An existing target's permissions carry over.
// On Linux it starts the disk write-back of every few megabytes as soon as they are written, so
// the disk works while the next bytes arrive and commit()'s flush to disk finds little left
// instead of the whole file.
//
// Open it with QIODevice::Unbuffered when the caller writes blocks of some kilobytes or more:
// each write then goes straight to the file without a copy into Qt's buffer. Blocking; one
// thread at a time.
class WriteBehindSaveFile : public QFile {
public:
    // `target` is a local path in the app's text form.
    explicit WriteBehindSaveFile(const QString& target);
    ~WriteBehindSaveFile() override;

    // Makes the temporary and opens it for writing; false with errorString() set when the folder
    // refuses it or the target is a folder.
    bool open(OpenMode mode) override;
    // Writes the rest, flushes the file to disk and moves it over the target in one step; false
    // with errorString() set when any of that, or an earlier write, failed (the temporary goes).
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancelWriting();

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    void fail(int errorNumber);
    void startWriteBack();

    QByteArray m_target;
    QByteArray m_temporary;
    // The target stood when the file was opened: the caller agreed to replace it.
    bool m_replaces = false;
    bool m_writeFailed = false;
    qint64 m_written = 0;
    // Bytes before this offset have had their write-back started.
    qint64 m_writeBackStarted = 0;
};
