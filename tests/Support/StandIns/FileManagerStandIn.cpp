// The file manager of the tests' session bus: answers org.freedesktop.FileManager1 as a desktop's
// file manager does, records each request in the folder given as its argument (one file per
// request, as DesktopStandIns reads them) and shows nothing. The bus starts it on the first
// request and it ends with the bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManager(QString requests)
        : m_requests(std::move(requests))
    {
    }

public slots:
    void ShowFolders(const QStringList& uris, const QString&) { record("ShowFolders", uris); }
    void ShowItems(const QStringList& uris, const QString&) { record("ShowItems", uris); }
    void ShowItemProperties(const QStringList& uris, const QString&)
    {
        record("ShowItemProperties", uris);
    }

private:
    // Written before the answer goes back, so a caller that has its answer finds the request.
    void record(const char* method, const QStringList& uris)
    {
        QByteArray fields = "org.freedesktop.FileManager1";
        fields += '\0' + QFile::encodeName(QDir::currentPath()) + '\0' + method + '\0';
        for (const QString& uri : uris)
            fields += uri.toUtf8() + '\0';
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString partial = m_requests + QStringLiteral("/.") + pid;
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fields) < 0)
            return;
        file.close();
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const QString name = QStringLiteral("%1%2-%3")
                                 .arg(qint64(now.tv_sec))
                                 .arg(qint64(now.tv_nsec), 9, 10, QChar(u'0'))
                                 .arg(pid);
        QFile::rename(partial, m_requests + u'/' + name);
    }

    QString m_requests;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s REQUESTS-FOLDER\n", argv[0]);
        return 2;
    }
    FileManager manager(QFile::decodeName(argv[1]));
    // The bus that started it, never one the environment may name.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::ActivationBus, QStringLiteral("starter"));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    // The bus ends with its test process; this program ends with the bus.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::quit();
    });
    busWatch.start(200);
    return app.exec();
}

#include "FileManagerStandIn.moc"
