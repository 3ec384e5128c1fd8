#include "Features/PanelMenu/ViewModels/MenuSelection.h"

#include "Domain/Models/FileItemUrlSet.h"

#include <algorithm>

qsizetype MenuSelection::rowCount() const
{
    qsizetype count = 0;
    for (const auto& [first, last] : rows)
        count += std::max<qsizetype>(0, last - first + 1);
    return count;
}

std::optional<std::vector<const FileItem*>> MenuSelection::rowItems() const
{
    if (wholeListing)
        return items();
    if (rows.empty() || rowCount() != ids.size())
        return std::nullopt;
    std::vector<qsizetype> numbers;
    numbers.reserve(std::size_t(ids.size()));
    for (const auto& [first, last] : rows) {
        if (first < 0 || last >= listing.size())
            return std::nullopt;
        for (qsizetype row = first; row <= last; ++row)
            numbers.push_back(row);
    }
    std::sort(numbers.begin(), numbers.end());
    if (std::adjacent_find(numbers.cbegin(), numbers.cend()) != numbers.cend())
        return std::nullopt;
    const FileItemUrlSet selected(ids);
    std::vector<const FileItem*> found;
    found.reserve(numbers.size());
    for (qsizetype row : numbers) {
        const FileItem& item = listing.at(row);
        if (!selected.contains(item))
            return std::nullopt;
        found.push_back(&item);
    }
    return found;
}

std::vector<const FileItem*> MenuSelection::items() const
{
    std::vector<const FileItem*> found;
    if (wholeListing) {
        found.reserve(std::size_t(listing.size()));
        for (const FileItem& item : listing)
            found.push_back(&item);
        return found;
    }
    if (std::optional<std::vector<const FileItem*>> rowFound = rowItems())
        return std::move(*rowFound);
    if (ids.isEmpty())
        return found;
    const FileItemUrlSet selected(ids);
    for (const FileItem& item : listing) {
        if (selected.contains(item))
            found.push_back(&item);
    }
    return found;
}
