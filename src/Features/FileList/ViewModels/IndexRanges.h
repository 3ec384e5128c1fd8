#pragma once

#include <QSet>

#include <optional>
#include <vector>

// A set of item positions held as sorted, disjoint, non-adjacent runs. A whole folder selected
// is one run whatever its size, so holding, comparing and handing a select-all to a view costs
// O(runs), not O(items). The selection of every folder view (table, grid, column) goes through
// it on its way to and from item URLs (ItemPositions). Plain value.
class IndexRanges {
public:
    struct Run {
        int first = 0;
        int last = 0;
        bool operator==(const Run&) const = default;
    };

    IndexRanges() = default;
    // Positions 0 ..< count: one run, O(1).
    static IndexRanges all(int count);
    // The positions between `from` and `to` (either order) that lie in 0 ..< count.
    static IndexRanges between(int from, int to, int count);
    // Any positions, in any order, repeats allowed: O(n log n).
    static IndexRanges of(std::vector<int> positions);
    // Any runs (first <= last), in any order, overlapping or not: O(r log r).
    static IndexRanges ofRuns(std::vector<Run> runs);

    bool isEmpty() const { return m_runs.empty(); }
    // O(log runs).
    bool contains(int position) const;
    // The number of positions: O(runs).
    qsizetype count() const;
    std::optional<int> first() const;
    std::optional<int> last() const;
    const std::vector<Run>& runs() const { return m_runs; }

    void insert(int position) { unite(between(position, position, position + 1)); }
    void remove(int position);
    // Removes the position when present, else adds it; true when it is now present.
    bool toggle(int position);
    void unite(const IndexRanges& other);
    // The positions at or beyond `count` go (a shorter listing).
    void clip(int count);

    // Every position in ascending order.
    template <typename Function> void forEach(Function&& function) const
    {
        for (const Run& run : m_runs)
            for (int position = run.first; position <= run.last; ++position)
                function(position);
    }
    QSet<int> toSet() const;

    bool operator==(const IndexRanges&) const = default;

private:
    // Sorted by `first`, disjoint, with a gap of at least one position between neighbours.
    std::vector<Run> m_runs;
};
