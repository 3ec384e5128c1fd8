/*
 * Turns the categories of uninstall candidates into text and back, and hashes categories and whole
 * candidates. The static category list drives parsing, which compares rawName of each entry with
 * the input, and the category hash is built from the same text. A new category therefore needs
 * both a list entry and a switch case.
 */
#include "Domain/Models/ApplicationDeleterCandidate.h"

#include <QHashFunctions>

using Category = ApplicationDeleterCandidate::Category;

const QList<Category>& allApplicationDeleterCategories()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const QList<Category> categories{
        Category::application,  Category::preferences,    Category::applicationSupport,
        Category::caches,       Category::logs,           Category::savedState,
        Category::container,    Category::groupContainer, Category::httpStorages,
        Category::webKit,       Category::cookies,        Category::launchAgent,
    };
    return categories;
}

QString rawName(Category category)
{
    switch (category) {
    case Category::application: return QStringLiteral("application");
    case Category::preferences: return QStringLiteral("preferences");
    case Category::applicationSupport: return QStringLiteral("applicationSupport");
    case Category::caches: return QStringLiteral("caches");
    case Category::logs: return QStringLiteral("logs");
    case Category::savedState: return QStringLiteral("savedState");
    case Category::container: return QStringLiteral("container");
    case Category::groupContainer: return QStringLiteral("groupContainer");
    case Category::httpStorages: return QStringLiteral("httpStorages");
    case Category::webKit: return QStringLiteral("webKit");
    case Category::cookies: return QStringLiteral("cookies");
    case Category::launchAgent: return QStringLiteral("launchAgent");
    }
    // Reached only by a value outside the enum, which then reads as an application.
    return QStringLiteral("application");
}

template <>
std::optional<Category> fromRaw<Category>(QStringView raw)
{
    for (Category category : allApplicationDeleterCategories()) {
        if (rawName(category) == raw)
            return category;
    }
    return std::nullopt;
}

size_t qHash(Category category, size_t seed) noexcept
{
    return qHash(rawName(category), seed);
}

size_t qHash(const ApplicationDeleterCandidate& candidate, size_t seed) noexcept
{
    // Candidates that differ only in name or startsChecked share a hash but still compare unequal.
    return qHashMulti(seed, candidate.id, candidate.url, candidate.category, candidate.sizeBytes);
}
