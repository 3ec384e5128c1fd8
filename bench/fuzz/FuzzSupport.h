#pragma once

// What the fuzz targets share. Each target's process gets a core application and a private
// scratch folder that the app's data, config, state, cache and runtime folders point into, so a
// run never reads or changes the user's own files; the folder is removed when the run ends.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

// The process's scratch folder (absolute, no trailing slash).
QString scratch();

// A new empty folder under the scratch folder for one input; removed by the next call with the
// same `name`.
QString freshFolder(const QString& name);

QByteArray bytes(const uint8_t* data, size_t size);
void writeFile(const QString& path, const QByteArray& contents);
QByteArray readFile(const QString& path);

// Every item below `folder`, as paths relative to it, sorted; links are not followed.
QStringList tree(const QString& folder);

// Stops the run, printing why, when `holds` is false: the input broke a rule of the parser.
inline void require(bool holds, const char* rule)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
        std::abort();
    }
}

} // namespace FuzzSupport
