#pragma once

#include <QString>

#include <mutex>
#include <optional>

// The latest item name a worker reported, as the file system gives it; the main-thread publisher
// copies it, shown as the list shows names, into the progress's `currentFileName`. Any thread;
// every access holds the lock for that single read or write.
class TransferNameHolder {
public:
    std::optional<QString> name() const
    {
        std::lock_guard lock(m_mutex);
        return m_name;
    }

    void set(std::optional<QString> name)
    {
        std::lock_guard lock(m_mutex);
        m_name = std::move(name);
    }

private:
    mutable std::mutex m_mutex;
    std::optional<QString> m_name;
};
