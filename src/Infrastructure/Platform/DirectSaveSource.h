#pragma once

#include <QByteArray>

#include <optional>

// The drag source of a direct save (the X Direct Save protocol, "XdndDirectSave0"): a program
// that writes the dragged item itself, an archive manager extracting an entry or an image editor
// saving a picture, once the drop target has named the file. Main thread; lives for one drop.
class DirectSaveSource {
public:
    virtual ~DirectSaveSource() = default;

    // The file name the source suggests, as the bytes it gave; none when it gives none.
    virtual std::optional<QByteArray> suggestedName() = 0;
    // Tells the source where to write, as a "file://" URI; false when it cannot be told.
    virtual bool offer(const QByteArray& fileURI) = 0;
    // Asks the source to write and returns its answer: "S" saved, "F" it could not and offers the
    // data instead, "E" an error; empty when it did not answer. Waits for the source.
    virtual QByteArray answer() = 0;
    // The item's bytes, for an "F" answer; empty when the source offers none.
    virtual QByteArray fallbackData() = 0;
};
