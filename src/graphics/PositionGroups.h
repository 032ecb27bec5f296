#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Groups points by the point that started each group (its leader): a point
// joins the first group, in the order the groups were started, whose leader
// lies near it and which the caller accepts. This is the tolerant grouping of
// welding and normal smoothing. Tolerant comparisons are not orderings, so
// they never key an ordered container here: the leaders are kept in a hash
// of cells as wide as twice the reach, and a point looks only at the eight
// cells its reach can touch, which keeps a mesh's grouping linear in its size.
class PositionGroups
{
public:
    // Leaders farther than reach from a point are not candidates; a reach of 0
    // (or less) takes only leaders at exactly the same position.
    explicit PositionGroups(float reach, int expected = 0);

    // The first group whose leader is a candidate for p and passes
    // accept(group, leader position), or -1.
    template <class Accept>
    int Find(const float* p, Accept accept) const
    {
        int found = -1;
        ForEachCandidateCell(p, [&](const Cell& cell) {
            auto entry = cells.find(cell);
            if (entry == cells.end()) return;
            for (int group = entry->second; group >= 0; group = chain[group])
                if ((found < 0 || group < found) && accept(group, &leaders[group * 3])) found = group;
        });
        return found;
    }
    // Starts a group led by p; returns its number (0, 1, 2, ... in order).
    int Add(const float* p);
    int Count() const { return static_cast<int>(chain.size()); }
    // The leader's position.
    const float* GetLeader(int group) const { return &leaders[group * 3]; }

private:
    struct Cell
    {
        int64_t x, y, z;
        bool operator==(const Cell& other) const { return x == other.x && y == other.y && z == other.z; }
    };
    struct CellHash
    {
        size_t operator()(const Cell& cell) const;
    };

    Cell CellOf(const float* p) const;
    // Calls f with each cell that may hold a leader within reach of p.
    template <class F>
    void ForEachCandidateCell(const float* p, F f) const
    {
        Cell home = CellOf(p);
        if (cellsize <= 0)
        {
            f(home);
            return;
        }
        // The neighbour on the side of the cell that p lies nearer to, per axis.
        int64_t step[3];
        for (int q = 0; q < 3; ++q)
        {
            double offset = static_cast<double>(p[q]) / cellsize;
            step[q] = offset - static_cast<double>((&home.x)[q]) < 0.5 ? -1 : 1;
        }
        for (int corner = 0; corner < 8; ++corner)
        {
            Cell cell = home;
            if (corner & 1) cell.x += step[0];
            if (corner & 2) cell.y += step[1];
            if (corner & 4) cell.z += step[2];
            f(cell);
        }
    }

    double cellsize;                        // 0 for exact positions
    std::unordered_map<Cell, int, CellHash> cells;  // cell -> newest group led from there
    std::vector<int> chain;                 // group -> the group led from the same cell before it, or -1
    std::vector<float> leaders;             // three floats per group
};
