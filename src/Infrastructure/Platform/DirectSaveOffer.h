#pragma once

#include <QByteArray>

#include <optional>

// This app as the source of a direct save (the X Direct Save protocol, "XdndDirectSave0"): the
// running drag names a file, the drop target answers with the place it wants it written. Main
// thread; lives as long as the drag's data.
class DirectSaveOffer {
public:
    virtual ~DirectSaveOffer() = default;

    // Puts the suggested file name where drop targets read it; false when there is no drag to
    // attach it to.
    virtual bool announce(const QByteArray& fileName) = 0;
    // The place the drop target named, as it wrote it (a "file://" URI); none before it did.
    virtual std::optional<QByteArray> destination() = 0;
};
