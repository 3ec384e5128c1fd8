#include "GlibThumbnailVerdict.h"

#include <QProcess>
#include <QStringList>

QString glibThumbnailVerdict(const QByteArray& file)
{
    QProcess gio;
    gio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A URI of the bytes reaches gio whatever they are; an argument of text could not carry them.
    gio.start(QStringLiteral("gio"),
              {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("thumbnail::is-valid"),
               QString::fromLatin1("file://" + file.toPercentEncoding("/"))});
    if (!gio.waitForFinished(30'000))
        return QStringLiteral("gio did not finish");
    const QString output = QString::fromUtf8(gio.readAllStandardOutput());
    const QString label = QStringLiteral("thumbnail::is-valid: ");
    const qsizetype at = output.indexOf(label);
    if (at < 0)
        return QStringLiteral("no thumbnail found");
    return output.sliced(at + label.size()).section(u'\n', 0, 0);
}
