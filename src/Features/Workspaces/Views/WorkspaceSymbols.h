#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The small symbols of the workspace views and the escaping of names shown in action titles (an
// "&" would otherwise mark a mnemonic). The lock and the trash are drawn, so they show whatever
// fonts and icon theme the system has. Main thread.
namespace WorkspaceSymbols {

// The text form of the active mark, for rows that draw no check box.
inline const QString checkmark = QStringLiteral("\u2713");

// A padlock `size` points high in `color`, for a screen of `devicePixelRatio`.
QPixmap lock(int size, const QColor& color, qreal devicePixelRatio);
// A waste bin `size` points high in `color`.
QPixmap trash(int size, const QColor& color, qreal devicePixelRatio);

QString escapedForAction(QString text);

} // namespace WorkspaceSymbols
