// Brushes: Brush::Build of 1,000 unit box brushes touching in a 10 x 10 x 10
// block, every face in smoothing group 1, against a plain build of the same
// boxes in the same run.
//
// The engine's build: edges (kept), face planes and windings, the hull's box,
// each face's surface (a triangle fan with positions, normals, world-aligned
// texture coordinates, tangents and binormals), the wire surface of the
// edges and the solid surface of all faces, the global box, normals smoothed
// across the touching brushes found through the world's octree, and the
// convex collision shape of the physics driver given to the brush's body.
//
// The plain build does the same work over plain arrays and bare Bullet, the
// way a program that knows it holds boxes would: face planes from the
// corners and the winding test against every other corner; each face's
// arrays (positions, normals, texture coordinates by the dominant axis of
// the normal, tangents, binormals, the fan's indices), the solid arrays of
// all faces and the wire arrays of the corners and edges, rewritten into
// arrays that keep their storage from one build to the next; the global
// box; the touching boxes found by their grid position (no search), every
// corner's normal summed over the faces of the box and of the touching
// boxes that have a corner within 0.01 of it and lie within the angle,
// written to the face and solid arrays; and the collision hull by the
// engine's rule: the library's hull of the corners, the check that no two of
// its vertices lie within 0.01, its volume and moments, the hull shrunk by
// the collision margin into a new convex hull shape, and the body taken out
// of the world, given the shape and put back. Neither build makes a GL call:
// the engine uploads a surface's arrays when it is first drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include "entities/Brush.h"
#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
const int Side = 10;
const int Brushes = Side * Side * Side;
const int SmoothingGroup = 1;
// dot >= 45 / 180 x 2 - 1.
const double Threshold = -0.5;
const float SharedDistance = 0.01f;

struct Stage
{
    Stage()
    {
        GraphicsDriver::GetCurrent();
        world = World::Create();
        for (int i = 0; i < Brushes; ++i)
        {
            Brush* brush = Brush::Box(1, 1, 1);
            brush->SetPosition(static_cast<float>(i % Side), static_cast<float>(i / Side % Side),
                               static_cast<float>(i / (Side * Side)));
            for (int f = 0; f < brush->CountFaces(); ++f) brush->GetFace(f)->SetSmoothGroup(SmoothingGroup);
            brushes.push_back(brush);
        }
        world->UpdateOctree();
    }

    World* world = nullptr;
    std::vector<Brush*> brushes;
};

Stage& GetStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

void BuildTouchingBoxes(benchmark::State& state)
{
    Stage& stage = GetStage();
    for (auto _ : state)
        for (Brush* brush : stage.brushes) brush->Build();
    state.SetItemsProcessed(state.iterations() * Brushes);
}
BENCHMARK(BuildTouchingBoxes)->Unit(benchmark::kMillisecond);

// A unit box's outward face normals, in the order of ConvexHull::Box's faces.
const float FaceNormals[6][3] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
// The corners of a unit box and each face's corners in winding order, as
// ConvexHull::Box makes them; the twelve edges between the faces.
const float BoxCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f},
                                {-0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
const int FaceCorners[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 5, 4}, {6, 7, 3, 2}};
const int Edges[12][2] = {{3, 2}, {2, 1}, {1, 0}, {0, 3}, {4, 5}, {5, 6},
                          {6, 7}, {7, 4}, {3, 7}, {4, 0}, {2, 6}, {5, 1}};
// The engine's hull rule: vertices this near are one, the margin the library keeps inside the hull.
const float WeldDistance = 0.01f;
const btScalar HullMargin = 0.04f;
const btScalar ShrinkClamp = 0.25f;
const float WindingEpsilon = 0.001f;

// The arrays of one surface.
struct PlainSurface
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texcoords;
    std::vector<float> tangents;
    std::vector<float> binormals;
    std::vector<uint16_t> indices;

    void Clear()
    {
        for (std::vector<float>* array : {&positions, &normals, &texcoords, &tangents, &binormals}) array->clear();
        indices.clear();
    }
};

// Everything one box's build makes.
struct PlainBox
{
    float origin[3];
    float planes[6][4];
    float corners[6][4][3];  // global, for the neighbours' smoothing
    PlainSurface faces[6];
    PlainSurface solid;
    std::vector<float> wire;
    std::vector<uint16_t> wireindices;
    float low[3];
    float high[3];
    std::unique_ptr<btConvexHullShape> shape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
};

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Planes through each face's first three corners, turned round when another corner lies in front.
void BuildPlanes(PlainBox& box)
{
    for (int f = 0; f < 6; ++f)
    {
        const float* c0 = BoxCorners[FaceCorners[f][0]];
        const float* c1 = BoxCorners[FaceCorners[f][1]];
        const float* c2 = BoxCorners[FaceCorners[f][2]];
        float e0[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
        float e1[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
        float n[3];
        Cross(e1, e0, n);
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        float* plane = box.planes[f];
        for (int c = 0; c < 3; ++c) plane[c] = n[c] / length;
        plane[3] = -(plane[0] * c0[0] + plane[1] * c0[1] + plane[2] * c0[2]);
        for (int v = 0; v < 8; ++v)
        {
            const float* p = BoxCorners[v];
            if (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] > WindingEpsilon)
                for (int c = 0; c < 4; ++c) plane[c] = -plane[c];
        }
    }
}

// Each face's arrays, then the solid and wire arrays, and the global box.
void BuildArrays(PlainBox& box)
{
    box.solid.Clear();
    for (int f = 0; f < 6; ++f)
    {
        PlainSurface& face = box.faces[f];
        face.Clear();
        const float* n = box.planes[f];
        // World-aligned mapping by the dominant axis of the normal, turned by the face's
        // rotation (0 degrees) and divided by its scale (1 unit per repeat).
        float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        int axis = (ax > ay && ax > az) ? 0 : (ay > az ? 1 : 2);
        float a[3] = {0, 0, 0};
        float b[3] = {0, 0, 0};
        a[axis == 0 ? 2 : 0] = (n[axis] > 0) == (axis == 2) ? 1.0f : -1.0f;
        b[axis == 1 ? 2 : 1] = 1;
        const float rotation[2] = {0, 0};
        const float scale[2] = {1, 1};
        const float shift[2] = {0, 0};
        float u[3], w[3];
        for (int c = 0; c < 3; ++c)
        {
            u[c] = -(a[c] * std::cos(rotation[0]) + b[c] * std::sin(rotation[0])) / scale[0];
            w[c] = -(a[c] * -std::sin(rotation[1]) + b[c] * std::cos(rotation[1])) / scale[1];
        }
        for (int k = 0; k < 4; ++k)
        {
            const float* p = BoxCorners[FaceCorners[f][k]];
            float* g = box.corners[f][k];
            for (int c = 0; c < 3; ++c) g[c] = p[c] + box.origin[c];
            face.positions.insert(face.positions.end(), {p[0], p[1], p[2]});
            face.normals.insert(face.normals.end(), {n[0], n[1], n[2]});
            face.texcoords.insert(face.texcoords.end(), {u[0] * g[0] + u[1] * g[1] + u[2] * g[2] - shift[0],
                                                         w[0] * g[0] + w[1] * g[1] + w[2] * g[2] + shift[1]});
            face.tangents.insert(face.tangents.end(), {u[0], u[1], u[2]});
            face.binormals.insert(face.binormals.end(), {w[0], w[1], w[2]});
            if (k >= 2)
                face.indices.insert(face.indices.end(), {0, static_cast<uint16_t>(k - 1), static_cast<uint16_t>(k)});
        }
        uint16_t base = static_cast<uint16_t>(box.solid.positions.size() / 3);
        PlainSurface& solid = box.solid;
        solid.positions.insert(solid.positions.end(), face.positions.begin(), face.positions.end());
        solid.normals.insert(solid.normals.end(), face.normals.begin(), face.normals.end());
        solid.texcoords.insert(solid.texcoords.end(), face.texcoords.begin(), face.texcoords.end());
        solid.tangents.insert(solid.tangents.end(), face.tangents.begin(), face.tangents.end());
        solid.binormals.insert(solid.binormals.end(), face.binormals.begin(), face.binormals.end());
        for (uint16_t i : face.indices) solid.indices.push_back(static_cast<uint16_t>(base + i));
    }
    box.wire.clear();
    box.wireindices.clear();
    for (const float* p : BoxCorners) box.wire.insert(box.wire.end(), {p[0], p[1], p[2]});
    for (const int* e : Edges)
        box.wireindices.insert(box.wireindices.end(), {static_cast<uint16_t>(e[0]), static_cast<uint16_t>(e[1])});
    for (int c = 0; c < 3; ++c)
    {
        box.low[c] = box.origin[c] - 0.5f;
        box.high[c] = box.origin[c] + 0.5f;
    }
}

// The collision hull by the engine's rule, given to the box's body.
void BuildCollision(PlainBox& box, btDiscreteDynamicsWorld& world, btConvexHullComputer& computer)
{
    computer.compute(&BoxCorners[0][0], 3 * sizeof(float), 8, 0, 0);
    int count = computer.vertices.size();
    bool welded = false;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            welded = welded || computer.vertices[a].distance(computer.vertices[b]) < WeldDistance;
    benchmark::DoNotOptimize(welded);
    btTriangleMesh triangles;
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        const btVector3& corner = computer.vertices[first->getSourceVertex()];
        for (; edge->getNextEdgeOfFace() != first; edge = edge->getNextEdgeOfFace())
            triangles.addTriangle(corner, computer.vertices[edge->getSourceVertex()],
                                  computer.vertices[edge->getTargetVertex()]);
    }
    btConvexTriangleMeshShape solid(&triangles, false);
    btTransform principal;
    btVector3 moments;
    btScalar volume = 0;
    solid.calculatePrincipalAxisTransform(principal, moments, volume);
    benchmark::DoNotOptimize(volume);
    std::vector<float> corners;
    for (int v = 0; v < count; ++v)
        corners.insert(corners.end(), {computer.vertices[v].x(), computer.vertices[v].y(), computer.vertices[v].z()});
    btScalar shrunk = computer.compute(corners.data(), 3 * sizeof(float), count, HullMargin, ShrinkClamp);
    auto shape = std::make_unique<btConvexHullShape>();
    for (int v = 0; v < computer.vertices.size(); ++v) shape->addPoint(computer.vertices[v], false);
    shape->recalcLocalAabb();
    shape->setMargin(shrunk);

    world.removeRigidBody(box.body.get());
    box.body->setCollisionShape(shape.get());
    box.body->setMassProps(0, btVector3(0, 0, 0));
    box.body->updateInertiaTensor();
    world.addRigidBody(box.body.get());
    box.shape = std::move(shape);
}

// A bare Bullet world holding a static body per box.
struct PlainStage
{
    PlainStage() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration), boxes(Brushes)
    {
        for (int b = 0; b < Brushes; ++b)
        {
            PlainBox& box = boxes[b];
            box.origin[0] = static_cast<float>(b % Side);
            box.origin[1] = static_cast<float>(b / Side % Side);
            box.origin[2] = static_cast<float>(b / (Side * Side));
            box.shape = std::make_unique<btConvexHullShape>(&BoxCorners[0][0], 8, 3 * sizeof(float));
            btTransform place(btMatrix3x3::getIdentity(), btVector3(box.origin[0], box.origin[1], box.origin[2]));
            box.motion = std::make_unique<btDefaultMotionState>(place);
            btRigidBody::btRigidBodyConstructionInfo info(0, box.motion.get(), box.shape.get());
            box.body = std::make_unique<btRigidBody>(info);
            world.addRigidBody(box.body.get());
            // Built once, as the engine's boxes are when they are made.
            BuildPlanes(box);
            BuildArrays(box);
        }
    }
    ~PlainStage()
    {
        for (PlainBox& box : boxes) world.removeRigidBody(box.body.get());
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::vector<PlainBox> boxes;
};

// Every corner of box b's faces: its normal summed over the faces of b and
// the touching boxes that meet there within the angle, into the face and solid arrays.
void SmoothNormals(std::vector<PlainBox>& boxes, int b)
{
    auto index = [](int x, int y, int z) { return x + y * Side + z * Side * Side; };
    PlainBox& box = boxes[b];
    int bx = b % Side, by = b / Side % Side, bz = b / (Side * Side);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
        {
            const float* p = box.corners[f][k];
            double sum[3] = {FaceNormals[f][0], FaceNormals[f][1], FaceNormals[f][2]};
            // The faces of this box and the touching ones that have this corner.
            for (int dz = -1; dz <= 1; ++dz)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        int x = bx + dx, y = by + dy, z = bz + dz;
                        if (x < 0 || y < 0 || z < 0 || x >= Side || y >= Side || z >= Side) continue;
                        int other = index(x, y, z);
                        for (int g = 0; g < 6; ++g)
                        {
                            if (other == b && g == f) continue;
                            bool shares = false;
                            for (int m = 0; m < 4 && !shares; ++m)
                            {
                                const float* q = boxes[other].corners[g][m];
                                float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                                shares = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= SharedDistance;
                            }
                            if (!shares) continue;
                            const float* n = FaceNormals[g];
                            double dot = n[0] * FaceNormals[f][0] + n[1] * FaceNormals[f][1] + n[2] * FaceNormals[f][2];
                            if (dot < Threshold) continue;
                            for (int c = 0; c < 3; ++c) sum[c] += n[c];
                        }
                    }
            double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            for (int c = 0; c < 3; ++c)
            {
                float value = static_cast<float>(sum[c] / length);
                box.faces[f].normals[k * 3 + c] = value;
                box.solid.normals[(f * 4 + k) * 3 + c] = value;
            }
        }
}

void PlainArraysBuild(benchmark::State& state)
{
    static PlainStage* stage = new PlainStage;
    btConvexHullComputer computer;
    for (auto _ : state)
    {
        for (int b = 0; b < Brushes; ++b)
        {
            PlainBox& box = stage->boxes[b];
            BuildPlanes(box);
            BuildArrays(box);
            SmoothNormals(stage->boxes, b);
            BuildCollision(box, stage->world, computer);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Brushes);
}
BENCHMARK(PlainArraysBuild)->Unit(benchmark::kMillisecond);
}
