#pragma once

#include "Domain/Models/FolderCompareResult.h"
#include "Domain/Models/TransferCancellation.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FileCompareService;

// The compare window's state: what is compared (two folders or two files), the two targets, the
// running comparison with its last reported path, and its result or error. Main thread only; the
// comparison runs on the model's own comparison worker.
class CompareViewModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { folder, file };

    struct Outcome {
        enum class Kind { folderDifferences, identical, fileDifferent };
        Kind kind = Kind::identical;
        // The differences, for folderDifferences.
        FolderCompareResult result;
        bool operator==(const Outcome&) const = default;
    };

    // Asks the user for one target: files or folders, hidden items shown or not; nothing when
    // the user cancels. The view provides the dialog.
    using TargetPicker = std::function<std::optional<QUrl>(Mode mode, bool showHidden)>;

    // The two targets of a comparison.
    enum class Side { first, second };

    // An existing prefill becomes the first target and sets the mode by its kind; a missing one
    // is ignored. With a second prefill and both existing folders, the two are the pair to
    // compare (the folders of the two panes shown).
    // `service` compares in place of one of its own (tests hold its worker).
    explicit CompareViewModel(const std::optional<QUrl>& prefillURL,
                              const std::optional<QUrl>& secondPrefillURL = std::nullopt,
                              QObject* parent = nullptr,
                              std::shared_ptr<FileCompareService> service = nullptr);
    ~CompareViewModel() override;

    Mode mode() const { return m_mode; }
    // A different mode clears targets, result and error and cancels a running comparison.
    void setMode(Mode mode);
    const std::optional<QUrl>& firstURL() const { return m_firstURL; }
    const std::optional<QUrl>& secondURL() const { return m_secondURL; }
    bool includeHidden() const { return m_includeHidden; }
    void setIncludeHidden(bool includeHidden);
    bool isRunning() const { return m_isRunning; }
    const QString& progressPath() const { return m_progressPath; }
    const std::optional<Outcome>& outcome() const { return m_outcome; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void clearErrorMessage();

    // Both targets set and nothing running.
    bool canRun() const;
    // Compares the current targets; does nothing while `canRun` is false.
    void run();
    // Ends a running comparison at its next check; it then shows nothing.
    void cancelRun();

    // The item of `difference` under the `side` target: none when that side has no target or
    // the difference says the item is only on the other side.
    std::optional<QUrl> itemURL(const CompareDifference& difference, Side side) const;
    // Whether the item on `from` can be copied to the same place on the other side: it is
    // there, could be read, and both targets are set.
    bool canCopyAcross(const CompareDifference& difference, Side from) const;
    // Queues a copy of the item on `from` into the matching folder of the other side on the
    // app's transfer queue, which asks before it replaces anything; nothing when that cannot be
    // done or without a queue.
    void copyAcross(const CompareDifference& difference, Side from);

    void setTargetPicker(TargetPicker picker) { m_picker = std::move(picker); }
    void pickFirst();
    void pickSecond();

signals:
    void modeChanged();
    void targetsChanged();
    void includeHiddenChanged();
    void isRunningChanged();
    void progressPathChanged();
    void outcomeChanged();
    void errorMessageChanged();

private:
    void reset();
    void pick(std::optional<QUrl>& target);
    void setOutcome(const std::optional<Outcome>& outcome);
    void setErrorMessage(const std::optional<QString>& message);
    void setProgressPath(const QString& path);
    void finishRun();

    Mode m_mode = Mode::folder;
    std::optional<QUrl> m_firstURL;
    std::optional<QUrl> m_secondURL;
    bool m_includeHidden = false;
    bool m_isRunning = false;
    QString m_progressPath;
    std::optional<Outcome> m_outcome;
    std::optional<QString> m_errorMessage;
    std::shared_ptr<TransferCancellation> m_runCancellation;
    TargetPicker m_picker;
    std::shared_ptr<FileCompareService> m_service;
};
