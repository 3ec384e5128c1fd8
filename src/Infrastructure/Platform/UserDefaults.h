#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The user's preferences: flat keys ("sidebarFontSize", "shortcut.copy") with typed values.
// A number written stays a number and a text stays a text when read back (native defaults on
// macOS; a JSON file on Linux). Every write goes through here and emits `changed(key)` when the
// stored value really changes. Reads from any thread; writes on the main thread. The file is
// written on a thread of its own: writing it waits for the disk (the file is flushed to it before
// it replaces the old one), which a loaded disk makes take seconds, and reads never wait for it.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The app's own defaults, created on first use.
    static UserDefaults& standard();

    // A store in its own file, for tests and tools.
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The stored value, or nothing when the key is unset.
    std::optional<QVariant> object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).has_value(); }

    // Typed reads. A value of another kind is converted where the conversion is lossless and
    // obvious (the number 3 reads as text "3", the text "3" as the number 3, "true"/"YES"/"1" as
    // true); anything else gives `fallback`.
    QString string(const QString& key, const QString& fallback = {}) const;
    double number(const QString& key, double fallback = 0) const;
    qint64 integer(const QString& key, qint64 fallback = 0) const;
    bool boolean(const QString& key, bool fallback = false) const;
    // Binary values (bookmark data, encoded records) are stored as Base64 text; a value that is
    // not valid Base64 reads as nothing.
    std::optional<QByteArray> data(const QString& key) const;
    void setData(const QString& key, const QByteArray& value);

    // Stores `value` (text, number, Boolean, list or map); an invalid QVariant removes the key.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Writes pending changes to disk now (quit, tests); otherwise writes happen a moment after
    // the last change. A write that fails (a read-only or full folder) is logged and announced
    // with `writeFailed` once, not on every later change.
    void sync();

    QString filePath() const;

    // Whether a stored value is a number (integer or real), not a text that reads as one.
    static bool isNumber(const QVariant& value);

signals:
    void changed(const QString& key);
    // The file could not be written; the changes are kept in memory and retried with the next
    // write. `reason` is for the user.
    void writeFailed(const QString& reason);

private:
    void scheduleWrite();
    // Has the writer thread apply `change` to the file's settings, in the order of the calls.
    void toWriter(std::function<void(QSettings&)> change);
    // Writes the file on the writer thread, then reports a failure on this object's thread.
    void writeSoon();
    void reportWriteFailure();

    // What reads see: every value, changed here at once.
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    QString m_filePath;
    // The file's settings, owned by the writer thread once loaded; only that thread uses them.
    std::unique_ptr<QSettings> m_settings;
    QThread m_writer;
    QTimer* m_writeTimer = nullptr;
    bool m_reportedWriteFailure = false;
};
