#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// What went wrong in the object store. `detail` carries the database's own message, or the
// offending object and field for a rejected change.
class ObjectStoreError : public AppError {
public:
    enum class Case {
        openFailed,      // the file could not be opened or configured
        migrationFailed, // a schema migration failed; the file keeps its previous version
        newerSchema,     // the file was written by a newer version of the app
        fetchFailed,     // reading rows failed
        saveFailed,      // the database refused to write; the changes stay pending
        changeRejected,  // one change broke a rule of the store; it was discarded
        damaged,         // the file is not a database or its contents are corrupt
    };

    ObjectStoreError(Case errorCase, QString detail);

    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }

    QString localizationKey() const override;
    QString description() const override;

private:
    Case m_case;
    QString m_detail;
};
