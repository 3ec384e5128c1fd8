#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <filesystem>

namespace {

QString& scratchPath()
{
    static QString path;
    return path;
}

void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(scratchPath()).toStdString(), ignored);
}

} // namespace

namespace FuzzSupport {

QString scratch()
{
    return scratchPath();
}

QString freshFolder(const QString& name)
{
    const QString path = scratchPath() + u'/' + name;
    // By bytes: what an input wrote may have names that are not text, which QDir cannot remove.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                ignored);
    require(QDir().mkpath(path), "the scratch folder can be made");
    return path;
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(contents) == contents.size(),
            "the input file can be written");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList tree(const QString& folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        items << base.relativeFilePath(it.next());
    items.sort();
    return items;
}

} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray pattern = base + "/tessaplume-fuzz-XXXXXX";
    FuzzSupport::require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    scratchPath() = QFile::decodeName(pattern);
    std::atexit(removeScratch);
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray path = pattern + '/' + variable;
        QDir().mkpath(QFile::decodeName(path));
        QFile::setPermissions(QFile::decodeName(path), QFileDevice::ReadOwner
                                                           | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner);
        qputenv(variable, path);
    }
    new QCoreApplication(*argc, *argv);
    return 0;
}
