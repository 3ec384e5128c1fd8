#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class FileListViewModel;
class ModelContext;
class SmartFolder;
class SmartFolderRepository;

// What a local panel does with smart folders: proposes a name for the open search, saves it,
// and loads a saved one into the panel's search (taking the panel to its folder first). A save
// or load that fails is logged and shown through the model's error message; it is never dropped.
// Main thread only; the model and the context outlive it.
class SmartFolderPanelActions : public QObject {
    Q_OBJECT

public:
    // `navigate` takes the panel to a folder (the coordinator's navigation of this panel).
    SmartFolderPanelActions(FileListViewModel& model, ModelContext& context,
                            std::function<void(const QUrl&)> navigate, QObject* parent = nullptr);
    ~SmartFolderPanelActions() override;

    // The name the save sheet proposes: empty for a blank query, else the folder's name (the
    // whole-computer prefix for such a search; the volume's name, or "/", at a root), "-" and
    // the trimmed query.
    QString draftName() const;

    // Saves the panel's search under `name` (already trimmed): the query as typed, the current
    // folder's path only for a current-folder search, the filters of `currentFilters`. Returns
    // false after logging and showing the failure.
    bool save(const QString& name);

    // Applies the saved search with this id; an id of no saved search does nothing. A failure to
    // read the saved searches is logged and shown.
    void load(const QUuid& folderID);

    // Opens the search with `folder`'s criteria, first taking the panel to its folder when it is
    // a current-folder search of another folder; the search stays open across that navigation.
    void applySmartFolder(const SmartFolder& folder);

private:
    void reportFailure(const char* operation, const char* messageKey, const std::exception& error);

    FileListViewModel& m_model;
    std::unique_ptr<SmartFolderRepository> m_repository;
    std::function<void(const QUrl&)> m_navigate;
};
