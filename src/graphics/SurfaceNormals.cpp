// Surface: vertex normals, tangents and binormals rebuilt from the triangles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/PositionGroups.h"
#include "graphics/Surface.h"
#include "math/Math.h"

namespace {
// The unit normal of a triangle's corners, as Triangle::GetNormal gives it:
// (p2 - p1) x (p0 - p1), normalised; (0, 0, 0) for a degenerate triangle.
void TriangleNormal(const float* p0, const float* p1, const float* p2, float* normal)
{
    // Both edges start at p1, so the sign of the cross product follows the order of the corners.
    // With p0 = (0, 1, 0), p1 = (0, 0, 0) and p2 = (1, 0, 0), a is (1, 0, 0), b is (0, 1, 0) and n
    // is (0, 0, 1).
    float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int q = 0; q < 3; ++q) normal[q] = length == 0 ? 0.0f : n[q] / length;
}

// In place; the zero vector stays zero.
void Normalize(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0) return;
    for (int q = 0; q < 3; ++q) v[q] /= length;
}

float Distance(const float* a, const float* b)
{
    float dx = a[0] - b[0];
    float dy = a[1] - b[1];
    float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Positions equal within the smoothing distance: nearer than the tolerance,
// or exactly equal (a tolerance of 0 compares exactly).
struct SamePosition
{
    float tolerance;
    bool operator()(const float* a, const float* b) const
    {
        // The comparison with the tolerance is strict, so at tolerance 0 even a distance of 0
        // fails it; the componentwise test is what lets identical positions match then.
        return Distance(a, b) < tolerance || (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
    }
};
}

// Takes three floats per vertex, in vertex order. Where the surface has no normals, a list of
// nothing but zeros creates no array; where it has them, the same zeros overwrite the old values.
void Surface::StoreNormals(const float* values)
{
    int count = CountVertices();
    if (normals == nullptr)
    {
        bool allzero = true;
        // Stops at the first value that is not zero. With no vertices the flag stays true, so an
        // empty surface gets no array either.
        for (int n = 0; n < count * 3 && allzero; ++n) allzero = values[n] == 0;
        if (allzero) return;
    }
    Demand(normals, VertexArray::Normal, VertexArray::Float, 3);
    std::copy(values, values + count * 3, Floats(normals));
    normals->SetModified();
}

// Chooses what shares a normal: the vertex number when smooth is false, the position alone from
// 180 degrees up, nothing at 0 or below, and in between the position together with the angle
// between the faces. Tangents are rebuilt last in each case, because splitting and welding replace
// the vertices they belong to.
void Surface::UpdateNormals(bool smooth, float tolerance, float angle)
{
    SetArraysModified();
    // A larger angle gives a smaller cosine: 60 degrees gives 0.5, so two faces share normals when
    // the dot product of their unit normals is above 0.5. The last branch is the one that uses it.
    float cosine = Math::Cos(Math::Clamp(angle, 0, 180));

    if (!smooth)
    {
        // Shared by vertex number.
        std::vector<int> corners = ReadIndices();
        const float* p = Floats(positions);
        std::vector<float> sums(static_cast<size_t>(CountVertices()) * 3, 0.0f);
        int triangles = CountTriangles();
        for (int t = 0; t < triangles; ++t)
        {
            const int* c = &corners[t * 3];
            float normal[3];
            TriangleNormal(p + c[0] * 3, p + c[1] * 3, p + c[2] * 3, normal);
            // Unit normals are added, so a small triangle weighs as much as a large one, and a
            // degenerate one adds zero.
            for (int k = 0; k < 3; ++k)
                for (int q = 0; q < 3; ++q) sums[c[k] * 3 + q] += normal[q];
        }
        // The index steps by whole vertices. A vertex that no triangle uses has a zero sum, which
        // Normalize leaves alone.
        for (size_t v = 0; v < sums.size(); v += 3) Normalize(&sums[v]);
        StoreNormals(sums.data());
    }
    else if (angle >= 180)
    {
        // Shared by position: one sum per group of positions.
        std::vector<int> corners = ReadIndices();
        const float* p = Floats(positions);
        int count = CountVertices();
        SamePosition same{tolerance};
        PositionGroups groups(tolerance, count);
        std::vector<int> groupof(static_cast<size_t>(count), -1);
        std::vector<float> sums;
        // A vertex is compared with the position that opened a group, not with later members. At
        // tolerance 1, x positions 0, 0.8 and 1.6 met in that order give two groups: 0.8 joins 0,
        // but 1.6 is too far from 0 and opens its own. A negative result means that no group
        // matched.
        auto find = [&](int v) {
            return groups.Find(p + v * 3, [&](int, const float* leader) { return same(leader, p + v * 3); });
        };
        int triangles = CountTriangles();
        for (int t = 0; t < triangles; ++t)
        {
            const int* c = &corners[t * 3];
            float normal[3];
            TriangleNormal(p + c[0] * 3, p + c[1] * 3, p + c[2] * 3, normal);
            for (int k = 0; k < 3; ++k)
            {
                // The reference writes the answer back into groupof, so a vertex shared by several
                // triangles keeps the group it got at its first corner.
                int& group = groupof[c[k]];
                if (group < 0) group = find(c[k]);
                if (group < 0)
                {
                    group = groups.Add(p + c[k] * 3);
                    // Group numbers index sums in steps of three, so the list must grow with each
                    // added group before the normal is added below.
                    sums.resize(sums.size() + 3, 0.0f);
                }
                for (int q = 0; q < 3; ++q) sums[group * 3 + q] += normal[q];
            }
        }
        for (size_t g = 0; g < sums.size(); g += 3) Normalize(&sums[g]);
        std::vector<float> result(static_cast<size_t>(count) * 3, 0.0f);
        for (int v = 0; v < count; ++v)
        {
            // Vertices outside the index list have no group yet. They may take the normal of a
            // group at their position, but open none, and without a match their normal stays zero.
            int group = groupof[v] >= 0 ? groupof[v] : find(v);
            if (group >= 0)
                for (int q = 0; q < 3; ++q) result[v * 3 + q] = sums[group * 3 + q];
        }
        StoreNormals(result.data());
    }
    else if (angle <= 0)
    {
        SplitFaces();
    }
    else
    {
        // Each corner its own vertex with its face's normal, then the faces
        // meeting at less than the angle share their normals.
        SplitFaces();
        // Count and pointers are taken after SplitFaces, which deletes the vertex arrays and
        // builds new ones; anything fetched earlier would refer to the old vertices.
        int count = CountVertices();
        const float* p = Floats(positions);
        const float* n = Floats(normals);
        std::vector<float> result(static_cast<size_t>(count) * 3, 0.0f);
        // Without a normal array the result stays zero, and StoreNormals then returns without
        // making one.
        if (n != nullptr)
        {
            SamePosition same{tolerance};
            PositionGroups groups(tolerance, count);
            std::vector<int> groupof(static_cast<size_t>(count));
            std::vector<std::vector<int>> members;
            for (int v = 0; v < count; ++v)
            {
                int group = groups.Find(p + v * 3, [&](int, const float* leader) { return same(leader, p + v * 3); });
                if (group < 0)
                {
                    group = groups.Add(p + v * 3);
                    members.emplace_back();
                }
                groupof[v] = group;
                // The vertex that opens a group is listed as well, so each vertex finds itself
                // among the members below.
                members[group].push_back(v);
            }
            for (int v = 0; v < count; ++v)
            {
                const float* own = n + v * 3;
                float* sum = &result[v * 3];
                // Each corner gathers its own sum, so two corners at one position can end with
                // different normals. Sums read the face normals in n and write to result;
                // smoothing in place would let earlier corners change the angles seen by later
                // ones. At 60 degrees, normals (1, 0, 0) and (0, 1, 0) have dot product 0, which
                // is not above 0.5, and the edge stays hard.
                for (int w : members[groupof[v]])
                {
                    const float* other = n + w * 3;
                    if (own[0] * other[0] + own[1] * other[1] + own[2] * other[2] > cosine)
                        for (int q = 0; q < 3; ++q) sum[q] += other[q];
                }
                Normalize(sum);
            }
        }
        StoreNormals(result.data());
        // Joins corners that are still identical after smoothing. It has to follow StoreNormals,
        // because the new normals decide which corners are equal.
        Weld(0);
    }
    UpdateTangentsAndBinormals();
}

// A vertex takes its tangent and binormal from the first usable triangle in index order; later
// triangles are not averaged in. Each path returns true, including those that store nothing.
bool Surface::UpdateTangentsAndBinormals()
{
    tangentsstale = false;
    int count = CountVertices();
    int triangles = CountTriangles();
    if (count == 0 || triangles == 0) return true;
    std::vector<int> corners = ReadIndices();
    const float* p = Floats(positions);
    const float* uv = Floats(texcoords[0]);
    std::vector<char> finished(static_cast<size_t>(count), 0);
    std::vector<float> tangent(static_cast<size_t>(count) * 3);
    std::vector<float> binormal(static_cast<size_t>(count) * 3);
    bool any = false;
    for (int t = 0; t < triangles; ++t)
    {
        const int* c = &corners[t * 3];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        // A triangle whose corners are all settled has nothing left to give, so its arithmetic is
        // skipped.
        if (finished[c[0]] && finished[c[1]] && finished[c[2]]) continue;
        const float* p0 = p + c[0] * 3;
        const float* p1 = p + c[1] * 3;
        const float* p2 = p + c[2] * 3;
        float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        // Without texture coordinates these stay zero, which makes both vectors below zero, and
        // the triangle is passed over.
        float st[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        if (uv != nullptr)
            for (int k = 0; k < 3; ++k)
            {
                st[k][0] = uv[c[k] * 2];
                st[k][1] = uv[c[k] * 2 + 1];
            }
        float ds1 = st[1][0] - st[0][0];
        float dt1 = st[1][1] - st[0][1];
        float ds2 = st[2][0] - st[0][0];
        float dt2 = st[2][1] - st[0][1];
        float r = static_cast<float>(1.0 / (static_cast<double>(ds1) * dt2 - static_cast<double>(ds2) * dt1));
        if (r == 0) continue;
        // Only the sign of r is used, so that mirrored coordinates keep the tangent pointing along
        // growing u. With e1 = (1, 0, 0), e2 = (0, 1, 0), ds1 = 1 and dt2 = 1 the tangent is (1,
        // 0, 0); with ds1 = -1, g is -1 and it becomes (-1, 0, 0), while the binormal stays (0, 1,
        // 0).
        float g = Math::Sgn(r);
        float tv[3];
        float bv[3];
        for (int q = 0; q < 3; ++q)
        {
            tv[q] = (dt2 * e1[q] - dt1 * e2[q]) * g;
            bv[q] = (ds1 * e2[q] - ds2 * e1[q]) * g;
        }
        if ((tv[0] == 0 && tv[1] == 0 && tv[2] == 0) || (bv[0] == 0 && bv[1] == 0 && bv[2] == 0)) continue;
        Normalize(tv);
        Normalize(bv);
        for (int k = 0; k < 3; ++k)
        {
            int v = c[k];
            if (finished[v]) continue;
            finished[v] = 1;
            any = true;
            for (int q = 0; q < 3; ++q)
            {
                tangent[v * 3 + q] = tv[q];
                binormal[v * 3 + q] = bv[q];
            }
        }
    }
    // Leaves before Demand, so a surface without a usable triangle gets no new arrays.
    if (!any) return true;
    // Vertices that no usable triangle reaches keep what they had.
    Demand(tangents, VertexArray::Tangent, VertexArray::Float, 3);
    Demand(binormals, VertexArray::Binormal, VertexArray::Float, 3);
    float* storedtangents = Floats(tangents);
    float* storedbinormals = Floats(binormals);
    for (int v = 0; v < count; ++v)
    {
        if (!finished[v]) continue;
        for (int q = 0; q < 3; ++q)
        {
            storedtangents[v * 3 + q] = tangent[v * 3 + q];
            storedbinormals[v * 3 + q] = binormal[v * 3 + q];
        }
    }
    tangents->SetModified();
    binormals->SetModified();
    return true;
}
