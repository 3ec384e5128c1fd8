#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

#include <deque>
#include <memory>

// Writes a ZIP archive to an open file: files are read in order on the calling thread and
// deflated on the app's compute pool while the archive is written, in order, on the calling thread.
// Each file goes in pieces of `kPieceSize`, each piece
// deflated on its own with the end of the one before as its dictionary, so the pieces join into
// one deflate stream that every unzip reads. Names are stored as their bytes (a backslash is an
// ordinary character), marked as UTF-8 where they are UTF-8 and not plain ASCII; every entry is
// made on Unix ("version made by" 3) with its mode and modification time; Zip64 where sizes,
// offsets or the entry count need it. Owners are not stored.
//
// One writer per archive, used from one thread; failures throw ArchiveError (a write names the
// archive with the system's reason, a read names the source file). Memory stays within about
// `kPiecesInFlight` pieces besides one central-directory record per entry.
class ZipWriter {
public:
    static constexpr qint64 kPieceSize = 256 << 10;

    // `fd`: a new, empty file open for writing, left open; `shownName` names it in errors.
    ZipWriter(int fd, QString shownName);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `info` is the item's status (a followed link's for a file or folder). `name` has no
    // trailing "/" for a folder.
    void addFolder(const QByteArray& name, const struct stat& info);
    void addLink(const QByteArray& name, const struct stat& info, const QByteArray& target);
    // The regular file at `path`, read up to the size `info` gives.
    void addFile(const QByteArray& name, const struct stat& info, const QByteArray& path);
    // Writes what is still being compressed and the central directory.
    void finish();

private:
    struct Entry;
    struct Piece;
    void enqueue(std::unique_ptr<Piece> piece);
    void writeOldest();
    void beginEntry(Entry& entry);
    void endEntry(Entry& entry);
    void writeCentralDirectory();
    void write(const char* data, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    void flush();
    [[noreturn]] static void failToRead(const QByteArray& path, int error);
    [[noreturn]] void failToWrite(int error) const;

    int m_fd;
    QString m_shownName;
    QByteArray m_buffer;
    quint64 m_offset = 0;
    std::deque<std::unique_ptr<Piece>> m_inFlight;
    QList<std::shared_ptr<Entry>> m_entries;
    int m_piecesInFlight;
};
