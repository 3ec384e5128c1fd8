#pragma once

#include "Domain/Models/PersistentModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>

struct ModelEntity;
class QSqlDatabase;

// The main context of the object store: the live objects of the seven persistent model classes
// and their pending changes. Main thread only; made and owned by `ObjectStore`.
//
// Identity map: a stored row is one object for the context's lifetime, so fetching the same row
// twice gives the same pointer. A class's rows are read on its first fetch (the two bookmark
// classes together, so both ends of their relationships resolve); later fetches filter the objects
// in memory, so they are O(objects of the class) and see pending changes: inserts appear, removals
// disappear. The context owns every object it holds; an object it gives up (removed and saved,
// discarded by `rollback` or by a rejected save) is released with deleteLater(), so keep a
// QPointer to an object whose removal you need to notice.
//
// `save` writes every pending change in one transaction. When it fails nothing is written, and:
// - a change that breaks a rule of the store (a uniqueness or other constraint, a reference to an
//   object outside the context or removed from it) is discarded: an insert is dropped, an update
//   reverted to the saved values, a removal undone; the other changes stay pending, so the next
//   save can succeed. `ObjectStoreError::Case::changeRejected` names the class and the object.
// - any other failure (disk full, I/O) keeps every change pending for a later save
//   (`ObjectStoreError::Case::saveFailed`).
class ModelContext : public QObject {
    Q_OBJECT

public:
    ~ModelContext() override;

    // Takes `object` over; it is saved with the next `save`. Returns the object.
    template <class Model> Model* insert(std::unique_ptr<Model> object)
    {
        static_assert(std::is_base_of_v<PersistentModel, Model>);
        Model* raw = object.get();
        insertObject(std::unique_ptr<PersistentModel>(object.release()));
        return raw;
    }

    // Marks `object` for deletion, with its cascade (a bookmark folder's items and subfolders, all
    // the way down), and takes it out of its container's list. A pending insert is dropped at once.
    void remove(PersistentModel* object);

    // Writes the pending changes; throws ObjectStoreError (see above). Emits `saved` on success
    // when something changed.
    void save();

    // Drops every pending change: inserts are discarded, changed objects get their saved values
    // back, removed objects return.
    void rollback();
    // Drops the pending changes of `objects` only, as `rollback` would, and leaves every other
    // pending change alone: lets one operation take back what it did after its save failed.
    // Objects the context no longer holds are skipped.
    void discardChanges(const QList<PersistentModel*>& objects);

    bool hasChanges() const;

    // Every live object of `Model` (pending inserts included, pending removals excluded) that
    // `predicate` accepts; ordered by `sortOrder` where the class has one, then by age. Throws
    // ObjectStoreError (fetchFailed) when the rows cannot be read.
    template <class Model>
    QList<Model*> fetch(const std::function<bool(const Model&)>& predicate = {})
    {
        static_assert(std::is_base_of_v<PersistentModel, Model>);
        QList<Model*> result;
        for (PersistentModel* object : fetchObjects(Model::staticMetaObject)) {
            auto* typed = static_cast<Model*>(object);
            if (!predicate || predicate(*typed))
                result.append(typed);
        }
        return result;
    }

    // Whether `object` has a row in the file (inserted and saved, or fetched).
    bool isPersisted(const PersistentModel* object) const;

signals:
    // After each successful save that changed something: the names of the classes whose rows
    // were inserted, changed or deleted, in registration order. Stands in for live queries.
    void saved(const QStringList& changedClasses);

private:
    friend class ObjectStore;
    explicit ModelContext(QString connectionName);

    enum class State { inserted, persisted, deleted };
    struct Entry {
        std::unique_ptr<PersistentModel> object;
        const ModelEntity* entity = nullptr;
        State state = State::inserted;
        qint64 pk = 0;
        quint64 sequence = 0;
        // The saved value of each column (references as object pointers); persisted objects only.
        QVariantList snapshot;
    };

    void insertObject(std::unique_ptr<PersistentModel> object);
    QList<PersistentModel*> fetchObjects(const QMetaObject& metaObject);
    void ensureLoaded(const ModelEntity& entity);
    void loadGroup(const QStringList& entityNames);

    Entry* entryOf(const PersistentModel* object) const;
    QVariantList currentValues(const Entry& entry) const;
    QList<int> changedColumns(const Entry& entry) const;
    void restoreSnapshot(Entry& entry);
    void detachReferences(Entry& entry);
    void release(Entry* entry);
    void discardChange(Entry* entry);
    QString describe(const Entry& entry) const;

    QSqlDatabase database() const;

    QString m_connectionName;
    std::unordered_map<const PersistentModel*, std::unique_ptr<Entry>> m_entries;
    QHash<QString, QHash<qint64, Entry*>> m_rows; // class name -> row key -> entry
    QSet<QString> m_loaded;
    quint64 m_nextSequence = 1;
};
