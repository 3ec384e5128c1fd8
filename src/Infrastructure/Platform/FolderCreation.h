#pragma once

#include <QString>

// Makes local folders by their names' bytes (FileNameBytes), which QDir::mkpath cannot reach when
// a name is not valid UTF-8. Any thread; blocks on the disk.
namespace FolderCreation {

// Makes the folder at the local path `path` and any missing parent, as `mkdir -p` does; a folder
// already there is fine. Throws PosixError when a part cannot be made or is not a folder.
void createWithParents(const QString& path);

} // namespace FolderCreation
