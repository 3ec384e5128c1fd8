#pragma once

#include "Domain/Models/FileTransferResolution.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

// Asks what to do about an item of the same name at a transfer's destination: replace, skip or
// keep both, optionally for every later conflict of the job. Each button press answers once
// through `onResolve`; the view never closes itself.
class ConflictResolutionView : public QWidget {
    Q_OBJECT
public:
    using ResolveHandler = std::function<void(const FileTransferResolution&)>;

    ConflictResolutionView(const QUrl& conflictingURL, bool showApplyToAll,
                           ResolveHandler onResolve, QWidget* parent = nullptr);

    QPushButton* keepBothButton() const { return m_keepBoth; }

    // The last path component of `url`, also for a folder URL ending in "/".
    static QString displayName(const QUrl& url);

private:
    void answer(FileTransferConflictPolicy policy);

    ResolveHandler m_onResolve;
    bool m_applyToAll = false;
    QPushButton* m_keepBoth = nullptr;
};
