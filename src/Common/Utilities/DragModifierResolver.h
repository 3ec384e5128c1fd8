#pragma once

#include <QUrl>

// The facts a drop's move-or-copy decision rests on. Any thread; each call reads the disk once
// per URL.
namespace DragModifierResolver {

// Whether both items lie on one volume (same device number). Counts as one volume when either
// cannot be read, so a missing item never turns a move into a question.
bool isSameVolume(const QUrl& source, const QUrl& destination);

} // namespace DragModifierResolver
