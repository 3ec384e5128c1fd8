#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// The drag source of a direct save (the X Direct Save protocol, "XdndDirectSave0"): a program
// that writes the dragged item itself, an archive manager extracting an entry or an image editor
// saving a picture, once the drop target has named the file. Main thread; lives until the drop's
// answer has come.
class DirectSaveSource {
public:
    virtual ~DirectSaveSource() = default;

    // The file name the source suggests, as the bytes it gave; none when it gives none.
    virtual std::optional<QByteArray> suggestedName() = 0;
    // Tells the source where to write, as a "file://" URI; false when it cannot be told.
    virtual bool offer(const QByteArray& fileURI) = 0;
    using Reply = std::function<void(const QByteArray&)>;
    // Asks the source to write and returns at once; `reply` gets its answer on the main thread
    // once the source has written (which may take as long as extracting a large file): "S"
    // saved, "F" it could not and offers the data instead, "E" an error; empty when it did not
    // answer in time.
    virtual void requestAnswer(Reply reply) = 0;
    // Asks for the item's bytes, for an "F" answer, the same way; empty when the source offers
    // none.
    virtual void requestFallbackData(Reply reply) = 0;
};
