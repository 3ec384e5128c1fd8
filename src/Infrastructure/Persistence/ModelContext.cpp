/*
 * Tracks model objects in memory and writes their differences to an SQLite database in one
 * transaction. Each object has an entry with a state (inserted, persisted or deleted), a row key
 * and, once it has a row, a snapshot of its saved column values. Changes are found by comparing
 * object and snapshot, so no setter has to report them. The first fetch of a class loads its whole
 * group of tables; later ones answer from memory. Inserts, removals and property writes wait for
 * `save`, while `rollback` and `discardChanges` undo them from the snapshots.
 */
#include "Infrastructure/Persistence/ModelContext.h"

#include "Infrastructure/Persistence/ModelSchema.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"

#include <QMetaProperty>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

constexpr int sqliteConstraint = 19;

QString quoted(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

// An unknown name gives an invalid property rather than an error; `describe` relies on this for
// classes without an `id`.
QMetaProperty propertyOf(const ModelEntity& entity, const QString& name)
{
    return entity.metaObject->property(entity.metaObject->indexOfProperty(name.toLatin1()));
}

// SQLite's extended result codes keep the primary code in the low byte, so the mask catches every
// kind of constraint. A unique violation is 2067, and 2067 & 0xff is 19. Text that is not a number
// counts as no violation.
bool isConstraintViolation(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == sqliteConstraint;
}

// References are held in snapshots as plain addresses, so two of them compare as numbers. A null
// pointer becomes 0, not a null variant.
QVariant pointerValue(PersistentModel* object)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(object));
}

PersistentModel* pointerFrom(const QVariant& value)
{
    return reinterpret_cast<PersistentModel*>(value.value<quintptr>());
}

} // namespace

ModelContext::ModelContext(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

ModelContext::~ModelContext() = default;

// The `false` keeps Qt from opening the connection here; it has to be registered under this name
// and opened beforehand.
QSqlDatabase ModelContext::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

// Gives null for an object this context does not hold and for a null pointer, so callers may pass
// a reference without checking it first.
ModelContext::Entry* ModelContext::entryOf(const PersistentModel* object) const
{
    const auto found = m_entries.find(object);
    return found == m_entries.end() ? nullptr : found->second.get();
}

// An object marked deleted still counts as persisted, because its row stays in the database until
// `save`.
bool ModelContext::isPersisted(const PersistentModel* object) const
{
    const Entry* entry = entryOf(object);
    return entry && entry->state != State::inserted;
}

// Takes ownership of the object. The row is written only by `save`; until then the sequence number
// records the order of insertion, which `fetchObjects` and `save` use for sorting.
void ModelContext::insertObject(std::unique_ptr<PersistentModel> object)
{
    if (!object || entryOf(object.get()))
        return;
    const ModelEntity* entity = ModelSchema::entity(object->metaObject());
    Q_ASSERT_X(entity, "ModelContext::insert", "not a persistent model class");
    if (!entity)
        return;
    auto entry = std::make_unique<Entry>();
    entry->entity = entity;
    entry->sequence = m_nextSequence++;
    entry->object = std::move(object);
    entry->object->m_modelContext = this;
    const PersistentModel* key = entry->object.get();
    m_entries.emplace(key, std::move(entry));
}

// The values come in the order of the entity's columns, so index i means the same column here, in
// the snapshot and in the lists of `changedColumns`. Plain values are converted to their SQL form,
// so comparisons are made on what would be stored.
QVariantList ModelContext::currentValues(const Entry& entry) const
{
    QVariantList values;
    values.reserve(entry.entity->columns.size());
    for (const ModelColumn& column : entry.entity->columns) {
        if (column.type == ModelValueType::reference) {
            values.append(pointerValue(entry.entity->reference(entry.object.get(), column.name)));
        } else {
            const QVariant value = propertyOf(*entry.entity, column.name).read(entry.object.get());
            values.append(ModelSchema::toSql(value, column.type));
        }
    }
    return values;
}

QList<int> ModelContext::changedColumns(const Entry& entry) const
{
    QList<int> changed;
    // Only persisted entries are compared with a snapshot; inserts and deletions count as changes
    // through their state.
    if (entry.state != State::persisted)
        return changed;
    const QVariantList values = currentValues(entry);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& saved = entry.snapshot.at(i);
        const QVariant& now = values.at(i);
        // Whether a value is null is compared on its own, because a typed null variant can equal a
        // default value such as 0 or an empty text. Two nulls count as unchanged.
        if (saved.isNull() != now.isNull() || (!now.isNull() && saved != now))
            changed.append(i);
    }
    return changed;
}

// Writes the saved values back through the same property and reference setters that loading uses.
// The snapshot must be filled, so this is for entries that have a row, not for inserts.
void ModelContext::restoreSnapshot(Entry& entry)
{
    const QList<ModelColumn>& columns = entry.entity->columns;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant& saved = entry.snapshot.at(i);
        if (columns[i].type == ModelValueType::reference) {
            entry.entity->setReference(entry.object.get(), columns[i].name, pointerFrom(saved));
        } else {
            propertyOf(*entry.entity, columns[i].name)
                .write(entry.object.get(),
                       ModelSchema::fromSql(saved, saved.isNull(), columns[i].type));
        }
    }
}

void ModelContext::detachReferences(Entry& entry)
{
    for (const ModelColumn& column : entry.entity->columns) {
        if (column.type == ModelValueType::reference)
            entry.entity->setReference(entry.object.get(), column.name, nullptr);
    }
}

// Drops the entry but leaves the object allocated until the event loop runs, so pointers still
// held by the caller stay valid for the current turn. The object leaves its `unique_ptr` first,
// since erasing the entry would otherwise destroy it at once. `entry` is dangling afterwards, and
// so is an iterator of `m_entries` that stood on it.
void ModelContext::release(Entry* entry)
{
    PersistentModel* object = entry->object.release();
    object->m_modelContext = nullptr;
    if (entry->pk > 0)
        m_rows[entry->entity->name].remove(entry->pk);
    m_entries.erase(object);
    object->deleteLater();
}

QString ModelContext::describe(const Entry& entry) const
{
    QString text = entry.entity->name;
    const QMetaProperty id = propertyOf(*entry.entity, QStringLiteral("id"));
    if (id.isValid())
        text += u' ' + id.read(entry.object.get()).toUuid().toString(QUuid::WithoutBraces);
    return text;
}

// Removes the cascade children before the object itself. An object already marked deleted is
// skipped, so reaching it twice does no harm. An insert has no row and is released at once; a
// persisted object is only marked, keeping its snapshot so that the removal can still be undone.
void ModelContext::remove(PersistentModel* object)
{
    Entry* entry = entryOf(object);
    if (!entry || entry->state == State::deleted)
        return;
    for (PersistentModel* child : entry->entity->cascadeChildren(object))
        remove(child);
    detachReferences(*entry);
    if (entry->state == State::inserted)
        release(entry);
    else
        entry->state = State::deleted;
}

// Undoes the pending change of one entry. An insert is released together with its cascade
// children, so `entry` must not be used after the call. A deleted entry comes back alone: children
// marked by the same `remove` keep their state unless they are discarded too.
void ModelContext::discardChange(Entry* entry)
{
    switch (entry->state) {
    case State::inserted:
        for (PersistentModel* child : entry->entity->cascadeChildren(entry->object.get())) {
            if (Entry* childEntry = entryOf(child))
                discardChange(childEntry);
        }
        detachReferences(*entry);
        // A persisted child that was moved under this object went back to its saved place above.
        release(entry);
        break;
    case State::deleted:
        entry->state = State::persisted;
        restoreSnapshot(*entry);
        break;
    case State::persisted:
        restoreSnapshot(*entry);
        break;
    }
}

void ModelContext::rollback()
{
    // Saved objects first, so that none still points at an insert about to go.
    for (auto& [object, entry] : m_entries) {
        if (entry->state == State::deleted)
            entry->state = State::persisted;
    }
    for (auto& [object, entry] : m_entries) {
        if (entry->state == State::persisted)
            restoreSnapshot(*entry);
    }
    // Inserts are collected first because `release` erases from `m_entries`, which must not happen
    // while iterating over it. All of them are detached before the first is released, so none
    // refers to another that has already left the context.
    QList<Entry*> inserted;
    for (auto& [object, entry] : m_entries) {
        if (entry->state == State::inserted)
            inserted.append(entry.get());
    }
    for (Entry* entry : std::as_const(inserted))
        detachReferences(*entry);
    for (Entry* entry : std::as_const(inserted))
        release(entry);
}

void ModelContext::discardChanges(const QList<PersistentModel*>& objects)
{
    // Saved objects first, so that none is left pointing at an insert about to go. Inserts are
    // looked up again one by one: dropping one also drops its cascade (released objects stay
    // allocated until the event loop runs, so their pointers are not reused meanwhile).
    QList<PersistentModel*> inserted;
    for (PersistentModel* object : objects) {
        Entry* entry = entryOf(object);
        if (!entry)
            continue;
        if (entry->state == State::inserted)
            inserted.append(object);
        else
            discardChange(entry);
    }
    for (PersistentModel* object : std::as_const(inserted)) {
        if (Entry* entry = entryOf(object))
            discardChange(entry);
    }
}

// Compares current values with saved ones, so a property that was changed and then set back does
// not count. Costs a pass over all the entries when nothing has changed.
bool ModelContext::hasChanges() const
{
    for (const auto& [object, entry] : m_entries) {
        if (entry->state != State::persisted || !changedColumns(*entry).isEmpty())
            return true;
    }
    return false;
}

void ModelContext::ensureLoaded(const ModelEntity& entity)
{
    if (!m_loaded.contains(entity.name))
        loadGroup(entity.loadGroup);
}

// Reads every table of the group before touching the tracked objects. If a query fails, the
// exception leaves the entries as they were and the group unmarked, so the next fetch tries again.
void ModelContext::loadGroup(const QStringList& entityNames)
{
    QSqlDatabase db = database();
    // Pairs a new entry with the row keys its reference columns held, since the target objects may
    // not have been created yet while the rows are being read.
    struct Loaded {
        Entry* entry;
        QList<qint64> references; // row key per reference column, 0 for none
    };
    QList<Loaded> loaded;
    std::vector<std::unique_ptr<Entry>> fresh;

    for (const QString& name : entityNames) {
        const ModelEntity* entity = ModelSchema::entity(name);
        // The key is selected first, so entity column i is found at query index i + 1.
        QStringList columns{QStringLiteral("pk")};
        for (const ModelColumn& column : entity->columns)
            columns.append(quoted(column.name));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY pk")
                            .arg(columns.join(u','), quoted(entity->name)))) {
            throw ObjectStoreError(ObjectStoreError::Case::fetchFailed,
                                   entity->name + QStringLiteral(": ") + query.lastError().text());
        }
        const QHash<qint64, Entry*>& known = m_rows[entity->name];
        while (query.next()) {
            // A row this context already holds (saved before the first fetch) keeps its object.
            if (known.contains(query.value(0).toLongLong()))
                continue;
            auto entry = std::make_unique<Entry>();
            entry->entity = entity;
            entry->state = State::persisted;
            entry->pk = query.value(0).toLongLong();
            entry->sequence = m_nextSequence++;
            entry->object = entity->make();
            Loaded record{entry.get(), {}};
            for (int i = 0; i < entity->columns.size(); ++i) {
                const ModelColumn& column = entity->columns[i];
                if (column.type == ModelValueType::reference) {
                    record.references.append(query.isNull(i + 1) ? 0
                                                                 : query.value(i + 1).toLongLong());
                    continue;
                }
                propertyOf(*entity, column.name)
                    .write(
                        entry->object.get(),
                        ModelSchema::fromSql(query.value(i + 1), query.isNull(i + 1), column.type));
            }
            loaded.append(record);
            fresh.push_back(std::move(entry));
        }
    }

    // Every row of the group is read: take the objects over, then link the references.
    for (std::unique_ptr<Entry>& entry : fresh) {
        entry->object->m_modelContext = this;
        m_rows[entry->entity->name].insert(entry->pk, entry.get());
        const PersistentModel* key = entry->object.get();
        m_entries.emplace(key, std::move(entry));
    }
    for (const Loaded& record : std::as_const(loaded)) {
        const ModelEntity& entity = *record.entry->entity;
        int reference = 0;
        for (const ModelColumn& column : entity.columns) {
            if (column.type != ModelValueType::reference)
                continue;
            // The position advances for each reference column, including those holding 0; skipping
            // one would give the following columns the wrong key. A key with no matching entry
            // leaves the reference unset.
            const qint64 target = record.references.at(reference++);
            if (target == 0)
                continue;
            Entry* targetEntry = m_rows.value(entity.referencedEntity(column.name)).value(target);
            if (targetEntry)
                entity.setReference(record.entry->object.get(), column.name,
                                    targetEntry->object.get());
        }
    }
    // Snapshots are taken only after linking, because they hold the addresses of the targets.
    // Taken earlier, they would hold 0, and each linked object would look changed to the next
    // `save`.
    for (const Loaded& record : std::as_const(loaded))
        record.entry->snapshot = currentValues(*record.entry);
    for (const QString& name : entityNames)
        m_loaded.insert(name);
}

QList<PersistentModel*> ModelContext::fetchObjects(const QMetaObject& metaObject)
{
    const ModelEntity* entity = ModelSchema::entity(&metaObject);
    Q_ASSERT_X(entity, "ModelContext::fetch", "not a persistent model class");
    if (!entity)
        return {};
    ensureLoaded(*entity);

    // Sort key of one result. The sequence number is unique within the context, so the order is
    // fully determined even though `std::sort` is not stable.
    struct Keyed {
        qint64 sortOrder;
        qint64 pk;
        quint64 sequence;
        PersistentModel* object;
    };
    const QMetaProperty sortOrder = propertyOf(*entity, QStringLiteral("sortOrder"));
    QList<Keyed> keyed;
    for (const auto& [object, entry] : m_entries) {
        if (entry->entity != entity || entry->state == State::deleted)
            continue;
        // An object without a row gets the largest key and so follows the saved ones of equal sort
        // order. With sort order 1 for all, a row with key 7 comes before two unsaved objects,
        // which then keep their order of insertion. The sort order is read from the object, so
        // unsaved changes to it already count.
        keyed.append({entity->hasSortOrder ? sortOrder.read(object).toLongLong() : 0,
                      entry->pk > 0 ? entry->pk : std::numeric_limits<qint64>::max(),
                      entry->sequence, entry->object.get()});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.sortOrder, a.pk, a.sequence) < std::tie(b.sortOrder, b.pk, b.sequence);
    });
    QList<PersistentModel*> result;
    result.reserve(keyed.size());
    for (const Keyed& item : std::as_const(keyed))
        result.append(item.object);
    return result;
}

// Sorts the pending work, checks references, then writes deletions, inserts and updates in one
// transaction. The entries take their new state only after the commit. When there is nothing to
// write, it returns without emitting `saved`.
void ModelContext::save()
{
    QList<Entry*> inserts;
    QList<Entry*> deletes;
    QList<std::pair<Entry*, QList<int>>> updates;
    for (auto& [object, entry] : m_entries) {
        switch (entry->state) {
        case State::inserted:
            inserts.append(entry.get());
            break;
        case State::deleted:
            deletes.append(entry.get());
            break;
        case State::persisted:
            if (QList<int> changed = changedColumns(*entry); !changed.isEmpty())
                updates.append({entry.get(), changed});
            break;
        }
    }
    if (inserts.isEmpty() && deletes.isEmpty() && updates.isEmpty())
        return;
    // The map is keyed by object address, which says nothing about age; sorting by sequence makes
    // the order of the statements repeatable.
    const auto bySequence = [](const Entry* a, const Entry* b) {
        return a->sequence < b->sequence;
    };
    std::sort(inserts.begin(), inserts.end(), bySequence);
    std::sort(deletes.begin(), deletes.end(), bySequence);
    std::sort(updates.begin(), updates.end(),
              [&](const auto& a, const auto& b) { return bySequence(a.first, b.first); });

    // A reference must point at a live object of this context; the file could not hold it else.
    QList<Entry*> changedEntries = inserts;
    for (const auto& update : std::as_const(updates))
        changedEntries.append(update.first);
    // This check runs before the transaction starts, so a rejected change needs no database
    // rollback. Only the first offending entry is discarded; the other pending changes stay for a
    // later `save`.
    for (Entry* entry : std::as_const(changedEntries)) {
        for (const ModelColumn& column : entry->entity->columns) {
            if (column.type != ModelValueType::reference)
                continue;
            PersistentModel* target = entry->entity->reference(entry->object.get(), column.name);
            const Entry* targetEntry = target ? entryOf(target) : nullptr;
            if (target && (!targetEntry || targetEntry->state == State::deleted)) {
                // The text is built before `discardChange`, which may release the entry it
                // describes.
                const QString detail =
                    describe(*entry) + QStringLiteral(": ") + column.name
                    + QStringLiteral(" refers to an object that is not in the store");
                discardChange(entry);
                throw ObjectStoreError(ObjectStoreError::Case::changeRejected, detail);
            }
        }
    }

    // Inserts in an order where every referenced insert comes first (parents before children).
    QList<Entry*> ordered;
    // Each pass places the inserts whose targets are placed or already have a row. With a child C
    // listed before its new parent P, the first pass skips C and places P, and the second places
    // C. The order matters because a parent's key is known only once its own INSERT has run.
    QSet<const Entry*> placed;
    while (ordered.size() < inserts.size()) {
        const qsizetype before = ordered.size();
        for (Entry* entry : std::as_const(inserts)) {
            if (placed.contains(entry))
                continue;
            bool ready = true;
            for (const ModelColumn& column : entry->entity->columns) {
                if (column.type != ModelValueType::reference)
                    continue;
                const Entry* target =
                    entryOf(entry->entity->reference(entry->object.get(), column.name));
                if (target && target->state == State::inserted && !placed.contains(target))
                    ready = false;
            }
            if (ready) {
                ordered.append(entry);
                placed.insert(entry);
            }
        }
        Q_ASSERT(ordered.size() > before); // folders refuse cycles, so one always gets ready
        if (ordered.size() == before)
            break;
    }

    QSqlDatabase db = database();
    if (!db.transaction())
        throw ObjectStoreError(ObjectStoreError::Case::saveFailed, db.lastError().text());

    Entry* failing = nullptr;
    QSqlError error;
    // Entries that received a key in this transaction, so that a failure can take the keys back.
    QList<Entry*> assigned;
    // Reads the target's key at the moment of binding, so a target inserted earlier in this
    // transaction is already covered. No target gives a typed null, stored as NULL.
    const auto referenceKey = [this](PersistentModel* target) -> QVariant {
        const Entry* targetEntry = target ? entryOf(target) : nullptr;
        return targetEntry ? QVariant(targetEntry->pk) : QVariant(QMetaType::fromType<qint64>());
    };
    const auto bindColumn = [&](QSqlQuery& query, const Entry& entry, int index) {
        const ModelColumn& column = entry.entity->columns[index];
        if (column.type == ModelValueType::reference) {
            query.addBindValue(
                referenceKey(entry.entity->reference(entry.object.get(), column.name)));
        } else {
            const QVariant value = propertyOf(*entry.entity, column.name).read(entry.object.get());
            query.addBindValue(ModelSchema::toSql(value, column.type));
        }
    };

    for (Entry* entry : std::as_const(deletes)) {
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(quoted(entry->entity->name)));
        query.addBindValue(entry->pk);
        if (!query.exec()) {
            failing = entry;
            error = query.lastError();
            break;
        }
    }
    for (Entry* entry : std::as_const(ordered)) {
        // After a failure the remaining loops run no more statements, so `failing` and `error`
        // keep describing the first one.
        if (failing)
            break;
        QStringList names;
        QStringList marks;
        for (const ModelColumn& column : entry->entity->columns) {
            names.append(quoted(column.name));
            marks.append(QStringLiteral("?"));
        }
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoted(entry->entity->name), names.join(u','), marks.join(u',')));
        for (int i = 0; i < entry->entity->columns.size(); ++i)
            bindColumn(query, *entry, i);
        if (!query.exec()) {
            failing = entry;
            error = query.lastError();
            break;
        }
        // The key is stored right away, because later inserts and updates bind it through
        // `referenceKey`.
        entry->pk = query.lastInsertId().toLongLong();
        assigned.append(entry);
    }
    // Updates come after the inserts, since a changed reference may point at an object that got
    // its key just now. Only the changed columns are written.
    for (const auto& [entry, changed] : std::as_const(updates)) {
        if (failing)
            break;
        QStringList assignments;
        for (int index : changed)
            assignments.append(quoted(entry->entity->columns[index].name) + QStringLiteral(" = ?"));
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?")
                          .arg(quoted(entry->entity->name), assignments.join(u',')));
        for (int index : changed)
            bindColumn(query, *entry, index);
        query.addBindValue(entry->pk);
        if (!query.exec()) {
            failing = entry;
            error = query.lastError();
            break;
        }
    }
    // The commit is tried only when each statement succeeded. A failed commit leaves `failing`
    // null and is therefore reported as `saveFailed`.
    const bool written = !failing && db.commit();
    if (!written) {
        if (!failing)
            error = db.lastError();
        db.rollback();
        // The rows are gone with the rollback. A leftover key would make an unsaved object sort
        // like a saved one in `fetchObjects`, and `release` would drop another object's row under
        // that key.
        for (Entry* entry : std::as_const(assigned))
            entry->pk = 0;
        // A constraint violation is tied to one object, so only its change is discarded and the
        // rest can be saved by a new call. After other errors all changes stay pending, and the
        // same `save` can be repeated.
        if (failing && isConstraintViolation(error)) {
            const QString detail = describe(*failing) + QStringLiteral(": ") + error.databaseText();
            discardChange(failing);
            throw ObjectStoreError(ObjectStoreError::Case::changeRejected, detail);
        }
        throw ObjectStoreError(ObjectStoreError::Case::saveFailed, error.text());
    }

    QSet<const ModelEntity*> changedEntities;
    for (Entry* entry : std::as_const(inserts)) {
        entry->state = State::persisted;
        m_rows[entry->entity->name].insert(entry->pk, entry);
        changedEntities.insert(entry->entity);
    }
    for (const auto& [entry, changed] : std::as_const(updates))
        changedEntities.insert(entry->entity);
    for (Entry* entry : std::as_const(deletes)) {
        // The entity is noted before `release`, which destroys the entry.
        changedEntities.insert(entry->entity);
        release(entry);
    }
    // From here on the stored values are the baseline, so the next `changedColumns` finds nothing
    // for these entries until they change again.
    for (Entry* entry : std::as_const(inserts))
        entry->snapshot = currentValues(*entry);
    for (const auto& [entry, changed] : std::as_const(updates))
        entry->snapshot = currentValues(*entry);

    QStringList changedClasses;
    // Going through the schema names each changed class once, in schema order, however many of its
    // objects were written.
    for (const ModelEntity& entity : ModelSchema::entities()) {
        if (changedEntities.contains(&entity))
            changedClasses.append(entity.name);
    }
    // Emitted last, when states, keys and snapshots agree with the database, so a connected slot
    // may fetch from this context or save again.
    emit saved(changedClasses);
}
