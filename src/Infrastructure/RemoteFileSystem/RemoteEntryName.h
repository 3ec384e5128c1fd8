#pragma once

#include <QStringView>

// Names a server hands back in a listing end up joined to local folders and remote paths; a
// hostile or broken server could use them to climb out of the folder or to name another one.
namespace RemoteEntryName {

// False for an empty name, "." and "..", and names holding "/" or NUL. Pure.
bool isAcceptable(QStringView name);

} // namespace RemoteEntryName
