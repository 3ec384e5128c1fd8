/*
 * Picks the path bar's folder from the search scope, the selection and the displayed items.
 */
#include "Features/Search/ViewModels/SearchPathBarURL.h"

#include "Domain/Models/FileItemUrlSet.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"

std::optional<QUrl> SearchPathBarURL::effective(const FileListViewModel& model)
{
    const PanelSearchState& search = model.search();
    if (!search.isActive() || search.scope() != PanelSearchScope::allMac)
        return model.currentURL();
    const std::optional<QUrl> any = model.anySelectedID();
    if (!any)
        return std::nullopt;
    const QUrl selected = *any;
    const FileItemUrlSet wanted(selected);
    for (const FileItem& item : model.displayItems()) {
        if (wanted.contains(item))
            return selected.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    }
    return std::nullopt;
}
