/*
 * Numbers the groups of nearby points and files their leaders by cell, so that a search has only a
 * few cells to visit. CellOf turns a position into a cell, and Add links the groups whose leaders
 * share one.
 */
#include "graphics/PositionGroups.h"

#include <cmath>
#include <cstring>

namespace {
// Cell coordinates stay well inside 64 bits, whatever the positions.
const double LargestCell = 4.0e18;

int64_t CellCoordinate(double value)
{
    // NaN would pass both comparisons below unclamped, and casting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    if (value > LargestCell) value = LargestCell;
    if (value < -LargestCell) value = -LargestCell;
    return static_cast<int64_t>(std::floor(value));
}

// The float's bits, with -0 read as 0 (the two compare equal).
int64_t ExactCoordinate(float value)
{
    float positive = value + 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &positive, sizeof(bits));
    return bits;
}
}

size_t PositionGroups::CellHash::operator()(const Cell& cell) const
{
    uint64_t h = static_cast<uint64_t>(cell.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(cell.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(cell.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
}

// With reach 0.5 the cells are 1 wide: a point at 3.2 reaches from 2.7 to 3.7, so cells 2 and 3
// are enough on that axis.
PositionGroups::PositionGroups(float reach, int expected) : cellsize(reach > 0 ? 2.0 * reach : 0.0)
{
    if (expected > 0)
    {
        cells.reserve(static_cast<size_t>(expected));
        chain.reserve(static_cast<size_t>(expected));
        leaders.reserve(static_cast<size_t>(expected) * 3);
    }
}

PositionGroups::Cell PositionGroups::CellOf(const float* p) const
{
    if (cellsize <= 0) return Cell{ExactCoordinate(p[0]), ExactCoordinate(p[1]), ExactCoordinate(p[2])};
    return Cell{CellCoordinate(p[0] / cellsize), CellCoordinate(p[1] / cellsize), CellCoordinate(p[2] / cellsize)};
}

int PositionGroups::Add(const float* p)
{
    int group = Count();
    leaders.insert(leaders.end(), p, p + 3);
    // An existing entry is left alone by emplace and still gives the older group to link to: with
    // groups 0 and 2 in one cell, chain[2] becomes 0 and the cell then holds 2.
    auto inserted = cells.emplace(CellOf(p), group);
    chain.push_back(inserted.second ? -1 : inserted.first->second);
    inserted.first->second = group;
    return group;
}
