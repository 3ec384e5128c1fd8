#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

// Local file names and paths as text that keeps their bytes. On Linux a name is a string of
// bytes, not always valid UTF-8 (old archives, other systems' disks, shares in other encodings);
// the app carries every local name and path as a QString (in FileItem, QUrl, the operations) and
// turns it back into the very bytes at each system call.
//
// The text form is UTF-8 decoded, except that each byte that is not part of a valid UTF-8
// sequence becomes a code point of its own in the private-use range U+EF80..U+EFFF (byte
// 0x80 + n is U+EF80 + n). A valid name that itself holds such a code point has the bytes of
// that code point carried the same way, so any byte string comes back unchanged:
// `fromText(toText(bytes)) == bytes`. Names that are valid UTF-8 and hold none of those code
// points, nearly all, are plain UTF-8 text: QString::fromUtf8 and toUtf8 give the same.
//
// QFile, QFileInfo and QDir read a path with QFile::encodeName, which gives other bytes for a
// carried byte: code that reaches the disk with a path that may hold one uses `fromText` and a
// system call, or keeps to their pure text functions (fileName, path, cleanPath).
//
// Pure; any thread. Each call is one pass over the text.
namespace FileNameBytes {

// The text of a name or path read from the system.
QString toText(QByteArrayView bytes);
// The bytes `toText` read: what a system call takes.
QByteArray fromText(QStringView text);

// Whether the text form carries bytes: the name or path is not valid UTF-8, or holds a code
// point of the carried range.
bool carriesBytes(QStringView text);

// Whether the name's or path's bytes are valid UTF-8. A name holding U+EF80..U+EFFF is text,
// although its text form carries those code points as bytes (`carriesBytes`).
bool isText(QStringView text);

// The name as a person reads it, so that two different names never look alike: valid UTF-8 as
// text (the code points U+EF80..U+EFFF included), each byte that is not UTF-8 as "\xE9", and a
// backslash as "\\" only where it would otherwise start what reads as such an escape (before
// another backslash, a byte so shown, or "x" and two hex digits). So "a\b" shows as it is, the
// byte name "caf\xE9" as "caf\xE9" and the text name "caf\xE9" as "caf\\xE9".
// O(length); a name without bytes to show and without a backslash is returned as it is, shared.
QString displayed(const QString& name);
// The last component of the URL's path, a trailing slash left out, shown as `displayed` shows it:
// how a title, a message or a tip names the item of a URL.
QString displayedName(const QUrl& url);

// The text form of what a person typed or pasted: typed text is text, and is written as its
// UTF-8 whatever code points it holds (U+EF80..U+EFFF stand for no byte here).
QString typed(const QString& text);

// The name a person made by editing `displayed(name)` into `shown`: the parts of the shown name
// left as they were keep their bytes (an escaped byte stays that byte), what was typed in
// between is typed text. An escape the person changed or cut into is text from then on.
QString edited(const QString& name, const QString& shown);

// The local path of a file URL, whether the URL comes from `QUrl::fromLocalFile` of the text form
// or from outside with the name's bytes percent-encoded ("file:///caf%E9", as other programs
// write it). Empty for a URL that is not local. (An outside URL cannot be told from one of the
// app's when it names a code point of the carried range as UTF-8: it is read as the app's.)
QString localPath(const QUrl& url);
// The file URL other programs read for the local path `path`: the name's real bytes
// percent-encoded. QUrl::fromLocalFile would encode the carried code points as UTF-8.
QUrl externalUrl(const QString& path);
// The same for a URL of the app's: a local file URL is given its real bytes; any other URL is
// returned as it is.
QUrl externalUrl(const QUrl& url);
// The app's URL for a file URL from outside (a drop, the clipboard): the text form of the bytes
// its path percent-encodes, so a name spelling a code point of the carried range is that text,
// unlike `localPath`. Any other URL is returned as it is.
QUrl internalUrl(const QUrl& url);

// The text form of a path that Qt's own file classes made (QFileDialog, QFileSystemModel): they
// read a name's bytes as UTF-8 (QFile::decodeName), so a valid name holding U+EF80..U+EFFF comes
// as those code points, and a byte that is not UTF-8 as U+FFFD, the byte lost.
QString fromQtPath(const QString& path);
// The same for a URL such a class made; any URL that is not a local file is returned as it is.
QUrl fromQtUrl(const QUrl& url);
// The path as Qt's file classes read it (QFile::encodeName), for a folder a Qt dialog starts in:
// the same bytes wherever the path is valid UTF-8; a byte that is not has no such form.
QString toQtPath(const QString& path);

} // namespace FileNameBytes
