#pragma once

#include <QObject>

class ModelContext;

// Base of the objects the object store persists. Main thread only.
//
// A new object lives outside the store until a model context takes it over with `insert`; from
// then on the context owns it. Equality of model objects is identity: one stored row is one live
// object per context, so comparing pointers compares stored rows. Every stored field is a
// Q_PROPERTY whose NOTIFY signal fires only when an assignment changes the value.
class PersistentModel : public QObject {
    Q_OBJECT

public:
    ~PersistentModel() override;

    // The context that holds this object; none before insertion.
    ModelContext* modelContext() const { return m_modelContext; }

protected:
    explicit PersistentModel(QObject* parent = nullptr);

    // Assigns `value` to `member` and tells whether the value changed.
    template <class T> static bool assign(T& member, const T& value)
    {
        if (member == value)
            return false;
        member = value;
        return true;
    }

private:
    friend class ModelContext;
    ModelContext* m_modelContext = nullptr;
};
