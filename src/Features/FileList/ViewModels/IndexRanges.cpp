#include "Features/FileList/ViewModels/IndexRanges.h"

#include <algorithm>

IndexRanges IndexRanges::all(int count)
{
    return between(0, count - 1, count);
}

IndexRanges IndexRanges::between(int from, int to, int count)
{
    IndexRanges ranges;
    const int first = std::max(std::min(from, to), 0);
    const int last = std::min(std::max(from, to), count - 1);
    if (first <= last)
        ranges.m_runs.push_back({first, last});
    return ranges;
}

IndexRanges IndexRanges::of(std::vector<int> positions)
{
    std::sort(positions.begin(), positions.end());
    IndexRanges ranges;
    for (int position : positions) {
        if (position < 0)
            continue;
        if (!ranges.m_runs.empty() && position <= ranges.m_runs.back().last + 1)
            ranges.m_runs.back().last = std::max(ranges.m_runs.back().last, position);
        else
            ranges.m_runs.push_back({position, position});
    }
    return ranges;
}

IndexRanges IndexRanges::ofRuns(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    IndexRanges ranges;
    for (Run run : runs) {
        run.first = std::max(run.first, 0);
        if (run.first > run.last)
            continue;
        // Overlapping and touching runs become one.
        if (!ranges.m_runs.empty() && run.first <= ranges.m_runs.back().last + 1)
            ranges.m_runs.back().last = std::max(ranges.m_runs.back().last, run.last);
        else
            ranges.m_runs.push_back(run);
    }
    return ranges;
}

bool IndexRanges::contains(int position) const
{
    // The first run that ends at or after the position.
    const auto found = std::lower_bound(m_runs.cbegin(), m_runs.cend(), position,
                                        [](const Run& run, int p) { return run.last < p; });
    return found != m_runs.cend() && found->first <= position;
}

qsizetype IndexRanges::count() const
{
    qsizetype total = 0;
    for (const Run& run : m_runs)
        total += qsizetype(run.last) - run.first + 1;
    return total;
}

std::optional<int> IndexRanges::first() const
{
    return m_runs.empty() ? std::nullopt : std::optional(m_runs.front().first);
}

std::optional<int> IndexRanges::last() const
{
    return m_runs.empty() ? std::nullopt : std::optional(m_runs.back().last);
}

void IndexRanges::remove(int position)
{
    const auto found = std::lower_bound(m_runs.begin(), m_runs.end(), position,
                                        [](const Run& run, int p) { return run.last < p; });
    if (found == m_runs.end() || found->first > position)
        return;
    const Run run = *found;
    if (run.first == run.last) {
        m_runs.erase(found);
    } else if (position == run.first) {
        found->first = position + 1;
    } else if (position == run.last) {
        found->last = position - 1;
    } else {
        found->last = position - 1;
        m_runs.insert(found + 1, Run{position + 1, run.last});
    }
}

bool IndexRanges::toggle(int position)
{
    if (contains(position)) {
        remove(position);
        return false;
    }
    insert(position);
    return true;
}

void IndexRanges::unite(const IndexRanges& other)
{
    if (other.isEmpty())
        return;
    std::vector<Run> runs = m_runs;
    runs.insert(runs.end(), other.m_runs.cbegin(), other.m_runs.cend());
    *this = ofRuns(std::move(runs));
}

void IndexRanges::clip(int count)
{
    while (!m_runs.empty() && m_runs.back().first >= count)
        m_runs.pop_back();
    if (!m_runs.empty())
        m_runs.back().last = std::min(m_runs.back().last, count - 1);
}

QSet<int> IndexRanges::toSet() const
{
    QSet<int> set;
    set.reserve(count());
    forEach([&](int position) { set.insert(position); });
    return set;
}
