#include "ActionHandOver.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The raw arguments, not QCoreApplication::arguments(): a name that is not UTF-8 must reach
    // the app byte for byte.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    QCoreApplication app(argc, argv);
    QByteArray workingDirectory(4096, '\0');
    while (!::getcwd(workingDirectory.data(), size_t(workingDirectory.size()))) {
        if (errno != ERANGE) {
            std::perror("tessaplume-file-manager-actions: cannot read the working folder");
            return 1;
        }
        workingDirectory.resize(workingDirectory.size() * 2);
    }
    workingDirectory.truncate(qstrlen(workingDirectory.constData()));
    return ActionHandOver::run(arguments, workingDirectory);
}
