// Surface: welding equal vertices, and splitting shared ones apart.
#include <cmath>
#include <vector>

#include "graphics/PositionGroups.h"
#include "graphics/Surface.h"
#include "graphics/Vertex.h"

namespace {
// 2-byte index lists hold indices up to this one.
const int LargestShortIndex = 65535;

// Euclidean distance over count components. Differences and sum are kept in double, so small
// differences between large floats are not lost before the root.
float Distance(const float* a, const float* b, int count)
{
    double sum = 0;
    for (int n = 0; n < count; ++n)
    {
        double d = static_cast<double>(a[n]) - b[n];
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}

// Equal for welding: exactly equal under the vertex ordering, or with a
// tolerance above 0, the same bones and every attribute within it.
bool SameVertex(const Vertex& a, const Vertex& b, float tolerance)
{
    // Neither vertex sorting before the other means that they are equal under the ordering.
    if (!(a < b) && !(b < a)) return true;
    if (tolerance <= 0) return false;
    for (int slot = 0; slot < 4; ++slot)
    {
        // Bones are compared slot by slot, so two vertices with the same bones in a different slot
        // order do not match, even at a large tolerance.
        if (a.boneindices[slot] != b.boneindices[slot]) return false;
        if (std::fabs(a.boneweights[slot] - b.boneweights[slot]) > tolerance) return false;
    }
    // Each attribute is measured by itself against the one tolerance, so a close position cannot
    // make up for a distant colour. The limit itself still counts as equal.
    return Distance(a.position, b.position, 3) <= tolerance && Distance(a.normal, b.normal, 3) <= tolerance &&
           Distance(a.texcoords[0], b.texcoords[0], 2) <= tolerance &&
           Distance(a.texcoords[1], b.texcoords[1], 2) <= tolerance && Distance(a.color, b.color, 4) <= tolerance;
}

// One welded vertex: the sums of its members (each counted once per index
// that uses it) and the member whose last use comes last.
struct WeldGroup
{
    double position[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
    double texcoords[2][2] = {{0, 0}, {0, 0}};
    double color[4] = {0, 0, 0, 0};
    long long uses = 0;
    int lastmember = -1;  // vertex number
    int lastuse = -1;     // position in the index list
};
}

// Copies the used vertices into records, groups them, points the indices at the groups and then
// rebuilds the vertex arrays with one vertex per group. Vertices that no index uses disappear.
// Vertex numbers change, so numbers and array pointers held by a caller are invalid afterwards.
void Surface::Weld(float tolerance)
{
    std::vector<int> corners = ReadIndices();
    int count = CountVertices();

    // One record per vertex the index list uses, in order of first use; a
    // vertex used several times counts as often in its group's means.
    std::vector<int> firstuse;
    std::vector<int> uses(static_cast<size_t>(count), 0);
    std::vector<int> lastuse(static_cast<size_t>(count), -1);
    for (int i = 0; i < static_cast<int>(corners.size()); ++i)
    {
        int v = corners[i];
        // The test sees the count before it is raised, so a vertex is listed once. Indices 2, 0, 2
        // give firstuse {2, 0}, two uses of vertex 2 and a last use at position 2.
        if (uses[v]++ == 0) firstuse.push_back(v);
        lastuse[v] = i;
    }

    std::vector<Vertex> records(firstuse.size());
    for (size_t n = 0; n < firstuse.size(); ++n)
    {
        int v = firstuse[n];
        Vertex& record = records[n];
        record = Vertex(GetVertexPosition(v), GetVertexNormal(v), GetVertexTexCoords(v, 0), GetVertexTexCoords(v, 1),
                        GetVertexColor(v));
        for (int slot = 0; slot < 4; ++slot)
        {
            record.boneindices[slot] = GetVertexBoneIndice(v, slot);
            record.boneweights[slot] = GetVertexBoneWeight(v, slot);
        }
    }

    // Each record joins the first group whose first member it matches;
    // groups are numbered in order of their first member's first use.
    PositionGroups groups(tolerance, static_cast<int>(records.size()));
    std::vector<int> leaderof;  // group -> record
    std::vector<int> groupof(static_cast<size_t>(count), -1);
    std::vector<WeldGroup> welded;
    for (size_t n = 0; n < records.size(); ++n)
    {
        const Vertex& record = records[n];
        // The candidate is judged by its first member's full record, not by the running mean, so a
        // group does not drift as members join. The position passed in is ignored because
        // SameVertex compares it too.
        int group = groups.Find(record.position, [&](int candidate, const float*) {
            return SameVertex(records[leaderof[candidate]], record, tolerance);
        });
        if (group < 0)
        {
            // Groups, leaderof and welded are indexed by the same group number and must grow
            // together.
            group = groups.Add(record.position);
            leaderof.push_back(static_cast<int>(n));
            welded.emplace_back();
        }
        int v = firstuse[n];
        groupof[v] = group;
        WeldGroup& sum = welded[group];
        double weight = uses[v];
        for (int q = 0; q < 3; ++q)
        {
            sum.position[q] += record.position[q] * weight;
            sum.normal[q] += record.normal[q] * weight;
        }
        for (int set = 0; set < 2; ++set)
            for (int q = 0; q < 2; ++q) sum.texcoords[set][q] += record.texcoords[set][q] * weight;
        for (int q = 0; q < 4; ++q) sum.color[q] += record.color[q] * weight;
        sum.uses += uses[v];
        // Records come in order of first use, which says nothing about last use: with indices 0,
        // 1, 0 in one group, vertex 0 is used last although vertex 1 is the later record.
        if (lastuse[v] > sum.lastuse)
        {
            sum.lastuse = lastuse[v];
            sum.lastmember = static_cast<int>(n);
        }
    }

    // The copied corners still hold the old vertex numbers, so each is translated once. The new
    // numbers rely on the loop below adding vertices in group order.
    for (size_t i = 0; i < corners.size(); ++i) SetIndice(static_cast<int>(i), groupof[corners[i]]);

    DeleteVertexArrays();
    for (const WeldGroup& sum : welded)
    {
        // A group is opened by a used vertex, so uses is at least 1. A member at x = 0 used three
        // times and one at x = 4 used once give (0 * 3 + 4 * 1) / 4 = 1.
        double share = 1.0 / static_cast<double>(sum.uses);
        auto mean = [share](double value) { return static_cast<float>(value * share); };
        int k = AddVertex(mean(sum.position[0]), mean(sum.position[1]), mean(sum.position[2]), mean(sum.normal[0]),
                          mean(sum.normal[1]), mean(sum.normal[2]), mean(sum.texcoords[0][0]),
                          mean(sum.texcoords[0][1]), mean(sum.texcoords[1][0]), mean(sum.texcoords[1][1]),
                          mean(sum.color[0]), mean(sum.color[1]), mean(sum.color[2]), mean(sum.color[3]));
        // Bone numbers cannot be averaged, so bones and weights come whole from the member used
        // last.
        const Vertex& last = records[sum.lastmember];
        for (int slot = 0; slot < 4; ++slot)
        {
            if (last.boneweights[slot] <= 0) continue;
            SetVertexBoneWeight(k, slot, last.boneweights[slot]);
            SetVertexBoneIndice(k, slot, last.boneindices[slot]);
        }
    }
    // The records carry no tangents or binormals over, so they are calculated for the new
    // vertices.
    UpdateTangentsAndBinormals();
}

// Undoes all sharing: index i comes to point at vertex i, a copy of the one it used before.
// Tangents and binormals are copied, not recalculated.
void Surface::SplitVertices()
{
    int count = CountIndices();
    // Every index becomes its own position: past 65535 the list widens rather
    // than keep only the low 16 bits.
    if (count - 1 > LargestShortIndex) WidenIndices();
    std::vector<Vertex> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        int v = GetIndice(i);
        Vertex& record = records[i];
        record = Vertex(GetVertexPosition(v), GetVertexNormal(v), GetVertexTexCoords(v, 0), GetVertexTexCoords(v, 1),
                        GetVertexColor(v));
        Vec3 tangent = GetVertexTangent(v);
        Vec3 binormal = GetVertexBinormal(v);
        for (int q = 0; q < 3; ++q)
        {
            record.tangent[q] = tangent[q];
            record.binormal[q] = binormal[q];
        }
        // The old number was read above, and each pass touches its own entry, so the list can be
        // rewritten while later entries are still to be read.
        SetIndice(i, i);
    }
    // The getters above read from these arrays, so they are deleted once all records have been
    // copied.
    DeleteVertexArrays();
    for (const Vertex& record : records)
    {
        int k = AddVertex(record.GetPosition(), record.GetNormal(), record.GetTexCoords(0), record.GetTexCoords(1),
                          record.GetColor());
        SetVertexTangent(k, record.tangent[0], record.tangent[1], record.tangent[2]);
        SetVertexBinormal(k, record.binormal[0], record.binormal[1], record.binormal[2]);
    }
}

// Gives each triangle three vertices of its own with the flat face normal; triangle t ends with
// vertices 3t to 3t + 2. Bones are carried over, and vertices outside the triangles are dropped.
void Surface::SplitFaces()
{
    SetArraysModified();
    int triangles = CountTriangles();
    // The highest new index decides: 21845 triangles end at 65534 and fit in 2 bytes, while 21846
    // end at 65537 and need the wider list.
    if (triangles * 3 - 1 > LargestShortIndex) WidenIndices();
    std::vector<Vertex> records(static_cast<size_t>(triangles) * 3);
    int next = 0;
    for (int t = 0; t < triangles; ++t)
    {
        // Taken before the corners are renumbered. Inside the inner loop it would mix new vertex
        // numbers with the old positions.
        Vec3 normal = GetTriangleNormal(t);
        for (int k = 0; k < 3; ++k)
        {
            int v = GetTriangleVertex(t, k);
            Vertex& record = records[next];
            record = Vertex(GetVertexPosition(v), normal, GetVertexTexCoords(v, 0), GetVertexTexCoords(v, 1),
                            GetVertexColor(v));
            for (int slot = 0; slot < 4; ++slot)
            {
                record.boneindices[slot] = GetVertexBoneIndice(v, slot);
                record.boneweights[slot] = GetVertexBoneWeight(v, slot);
            }
            SetTriangleVertex(t, k, next);
            ++next;
        }
    }
    // Records and indices are complete here, so the old arrays can go; adding the records in order
    // makes the numbers set above come true.
    DeleteVertexArrays();
    for (const Vertex& record : records)
    {
        int k = AddVertex(record.GetPosition(), record.GetNormal(), record.GetTexCoords(0), record.GetTexCoords(1),
                          record.GetColor());
        for (int slot = 0; slot < 4; ++slot)
        {
            if (record.boneweights[slot] <= 0) continue;
            SetVertexBoneWeight(k, slot, record.boneweights[slot]);
            SetVertexBoneIndice(k, slot, record.boneindices[slot]);
        }
    }
}
