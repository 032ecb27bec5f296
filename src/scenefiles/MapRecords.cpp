// Entity records of scene files: the common part, prefab references, the kind
// data of each kind, the settings applied in their fixed order, and the children.
#include <algorithm>
#include <climits>
#include <vector>

#include "core/Debug.h"
#include "core/ScopeGuards.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "entities/Brush.h"
#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
#include "entities/Emitter.h"
#include "entities/Model.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "files/FileSystem.h"
#include "graphics/Material.h"
#include "physics/Shape.h"
#include "scene/Attractor.h"
#include "scene/Bone.h"
#include "scene/Listener.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "scenefiles/Map.h"
#include "scenefiles/MapFormat.h"
#include "scenefiles/Prefab.h"

namespace {
// Records nest one native call per level: deeper files are refused before they exhaust the stack.
const int MaxRecordDepth = 256;
using namespace MapFormat;
// The smallest record of each kind of count, in bytes.
const long long SmallestRecordBytes = 12;
// Each string is stored as a 4-byte table index, so a script needs at least 4 + 4 = 8 bytes.
const long long ScriptBytes = 8;       // path and property count
const long long PropertyBytes = 12;    // name, value kind, value
const long long ConnectionBytes = 24;  // five fields and the argument count
const long long ArgumentBytes = 12;    // source, ignored string, name
const long long BrushVertexBytes = 12;
// 4 vertex count + 4 hidden flag + 24 shift, rotation and scale + 4 smooth group + 4 lightmap
// index + 4 material = 44.
const long long BrushFaceBytes = 44;  // vertex count, settings, lightmap index, material
const long long FaceIndexBytes = 12;
const long long ControlPointBytes = 8;
// The most particles an emitter of a file may have: the count has no bytes
// behind it, and a lying one would ask for gigabytes.
const int MaxFileParticles = 1 << 20;
// Shape types of records.
const int BoxShapeType = 1;
const int CylinderShapeType = 2;
const int ConeShapeType = 3;
const int SphereShapeType = 4;

// Read into locals first: C++ leaves the order of function arguments open, so reads inside the
// constructor call could swap the components.
Vec3 ReadVec3(Stream* stream)
{
    float x = stream->ReadFloat();
    float y = stream->ReadFloat();
    float z = stream->ReadFloat();
    return Vec3(x, y, z);
}

Vec4 ReadVec4(Stream* stream)
{
    float r = stream->ReadFloat();
    float g = stream->ReadFloat();
    float b = stream->ReadFloat();
    float a = stream->ReadFloat();
    return Vec4(r, g, b, a);
}

// A count stored as a float, truncated toward zero; 0 for what an int cannot hold.
int FloatToCount(float value)
{
    // Written as a negated test so that NaN, which fails both comparisons, also gives 0. 3.9 gives
    // 3 and -3.9 gives -3.
    if (!(value > INT_MIN && value < INT_MAX)) return 0;
    return static_cast<int>(value);
}

// Bytes passed over; a skip past the end stops there, where the part being
// read is cut short and every read finds nothing, as past it.
void Skip(Stream* stream, int bytes)
{
    // The limit is the stream's end, not the record's: a skip that overruns the record puts the
    // position past partend, where a later check of Left can see it. At 90 of 100 bytes, a skip of
    // 24 stops at 100.
    stream->Seek(std::min(stream->GetPos() + bytes, stream->GetSize()));
}

// A record's shape in the entity's own space: a shape file (extension "phy",
// any case) or a primitive of the shape type.
Shape* MakeShape(const Map::Description& d)
{
    // A shape file wins over the shape type. The caller owns the result; null, for a type outside
    // the four, means that Apply sets no shape.
    if (String::Lower(FileSystem::ExtractExt(d.shapefile)) == "phy") return Shape::Load(d.shapefile, 0);
    const Vec3& p = d.shapeposition;
    const Vec3& r = d.shaperotation;
    const Vec3& s = d.shapesize;
    switch (d.shapetype)
    {
    case BoxShapeType: return Shape::Box(p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z);
    case CylinderShapeType: return Shape::Cylinder(p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z);
    case ConeShapeType: return Shape::Cone(p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z);
    case SphereShapeType: return Shape::Sphere(p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z);
    default: return nullptr;
    }
}

// The children of a record, largest record index first; equal ones keep their order.
void SortKids(Entity* entity)
{
    std::vector<Entity*> kids;
    for (Entity* child = entity->kids.Front(); child != nullptr; child = Entity::KidList::Next(child))
        kids.push_back(child);
    std::stable_sort(kids.begin(), kids.end(), Map::CompareRecordIndex);
    for (Entity* child : kids) entity->kids.Erase(child);
    // Pushed to the front from the back of the sorted list, so its first child ends in front:
    // record indexes 0, 1, 2 sort to 2, 1, 0, go in as 0, 1, 2 and stand as 2, 1, 0.
    for (auto child = kids.rbegin(); child != kids.rend(); ++child) entity->kids.PushFront(*child);
}
}

// partend is narrowed to this record while it is read, so that Left measures against it, and set
// back at the end. Prefab references and described entities both go on with their children. The
// way out through NoEntity leaves partend narrowed, so a caller has to restore it before reading
// on, as ReadChildren does.
Entity* Map::ReadEntityRecord(Entity* parent, int index, int prefabindex)
{
    if (depth >= MaxRecordDepth) Damaged("Map entity records nested too deep.");
    ScopedCount nesting(depth);
    long long parentend = partend;

    RecordHead head;
    if (version >= RecordLengthVersion)
    {
        if (Left() < 4) Damaged("Map entity record cut short.");
        int length = stream->ReadInt();
        head.start = stream->GetPos();
        // Left still measures against the parent here, so a child that claims 120 bytes where the
        // parent has 100 left is refused.
        if (length < 0 || length > Left()) Damaged("Map entity record length " + String::FromInt(length) + " out of range.");
        head.end = head.start + static_cast<long long>(length);
    }
    else
    {
        head.start = stream->GetPos();
        // Without a length the parent's end is the only bound, and the record ends wherever its
        // last child does.
        head.end = parentend;
    }
    partend = head.end;
    head.kind = stream->ReadInt();
    head.id = stream->ReadInt();
    stream->ReadInt();
    if (version >= ShadowModeVersion) head.shadowmode = stream->ReadInt();
    if (version < MatrixVersion)
    {
        head.position = ReadVec3(stream);
        head.rotation = ReadVec3(stream);
        head.scale = ReadVec3(stream);
    }
    else
    {
        float m[16];
        for (float& value : m) value = stream->ReadFloat();
        head.matrix = Mat4(Vec4(m[0], m[1], m[2], m[3]), Vec4(m[4], m[5], m[6], m[7]), Vec4(m[8], m[9], m[10], m[11]),
                           Vec4(m[12], m[13], m[14], m[15]));
    }
    head.prefabreference = stream->ReadInt() != 0;
    if (Left() < 0) Damaged("Map entity record cut short.");

    Entity* entity = head.prefabreference ? ReadPrefabReference(parent, prefabindex, head) : nullptr;
    // The children of such a record are not read either, as they would have no parent.
    if (head.prefabreference && entity == nullptr) return NoEntity(head.end);
    if (!head.prefabreference)
    {
        Description d = ReadDescription();
        Block block;
        if (version >= RecordLengthVersion)
        {
            if (Left() < 4) Damaged("Map entity record cut short.");
            int length = stream->ReadInt();
            block.start = stream->GetPos();
            if (length < 0 || length > Left()) Damaged("Map script block length " + String::FromInt(length) + " out of range.");
            block.end = block.start + length;
            // Only the block's place is kept; its contents are read in a later pass from the Block
            // that Apply stores.
            stream->Seek(block.end);
        }
        else
        {
            block.start = stream->GetPos();
            SkipScriptBlock();
            block.end = stream->GetPos();
        }

        // Only ReadModel and ReadBone set this; a true left over from an earlier record would make
        // Apply leave a new entity without its parent.
        limbrecord = false;
        switch (head.kind)
        {
        case Object::PivotClass: entity = Pivot::Create(); break;
        case Object::ModelClass: entity = ReadModel(parent, index); break;
        case Object::CameraClass: entity = ReadCamera(); break;
        case Object::DirectionalLightClass:
        case Object::SpotLightClass:
        case Object::PointLightClass: entity = ReadLight(head.kind); break;
        case Object::ListenerClass: entity = Listener::Create(); break;
        case Object::BrushClass: entity = ReadBrush(); break;
        case Object::EmitterClass: entity = ReadEmitter(); break;
        case Object::AttractorClass: entity = ReadAttractor(); break;
        case Object::JointClass: entity = ReadJoint(); break;
        case Object::BoneClass: entity = ReadBone(parent, index); break;
        default: break;
        }
        if (entity == nullptr) return NoEntity(head.end);
        // Entered in the tables first, so that a record cut short leaves no entity unaccounted for.
        Apply(entity, parent, head, d, block);
        if (Left() < 0) Damaged("Map entity record cut short.");
    }

    // Set for the parent's SortKids, which orders by it once all siblings are in.
    entity->recordindex = index;
    ReadChildren(entity);
    if (version >= RecordLengthVersion)
    {
        if (Left() < 0) Damaged("Map entity record cut short.");
        // Goes to the record's end whatever was read, so bytes the reader does not know cannot
        // shift the next sibling.
        stream->Seek(static_cast<int>(head.end));
    }
    partend = parentend;
    return entity;
}

// The fields follow the file's order, and each must be read even when nothing uses it. One that
// the version lacks keeps its default: a version 4 file gives physicsmode 1, a version 11 file
// gives intensities of 1. Checking the record's end is left to the caller.
Map::Description Map::ReadDescription()
{
    Description d;
    d.name = ReadString();
    d.color[0] = ReadVec4(stream);
    if (version >= IntensityVersion) d.intensity[0] = stream->ReadFloat();
    d.color[1] = ReadVec4(stream);
    if (version >= IntensityVersion) d.intensity[1] = stream->ReadFloat();
    d.color[2] = ReadVec4(stream);
    d.material = ReadString();
    d.hidden = stream->ReadInt() != 0;
    d.navigation = stream->ReadInt() != 0;
    if (version >= PhysicsModeVersion) d.physicsmode = stream->ReadInt();
    d.mass = stream->ReadFloat();
    d.shapetype = stream->ReadInt();
    d.shapeposition = ReadVec3(stream);
    d.shaperotation = ReadVec3(stream);
    d.shapesize = ReadVec3(stream);
    d.shapefile = ReadString();
    d.swept = stream->ReadInt() != 0;
    d.collisiontype = stream->ReadInt();
    if (version >= CharacterAngleVersion) d.characterangle = stream->ReadFloat();
    // The view range is read and, as scene files always were, not applied.
    if (version >= ViewRangeVersion) stream->ReadInt();
    if (version >= OcclusionVersion) d.occlusion = stream->ReadInt() != 0;

    return d;
}

// From version 10 on, seeking to the end passes over the record's children too, and the null lets
// the caller go on with the next sibling.
Entity* Map::NoEntity(long long end)
{
    if (version < RecordLengthVersion)
    {
        Debug::Failure("Map entity record of version " + String::FromInt(version) +
                       " yields no entity and has no length to skip it by; the entity section ends there.");
        throw EntitySectionEnd{};
    }
    stream->Seek(static_cast<int>(end));
    return nullptr;
}

// A path loads that prefab under the parent and places it from the record. An empty path means a
// part the parent's prefab already brought in, found by its rank among the parts: with two parts
// matched before it, prefabindex is 2 and the third part is taken. Such a part keeps its own
// placement; the one in the record is dropped.
Entity* Map::ReadPrefabReference(Entity* parent, int prefabindex, const RecordHead& head)
{
    std::string prefabpath = ReadString();
    Entity* entity = nullptr;
    if (!prefabpath.empty())
    {
        entity = Prefab::Load(prefabpath, Prefab::NoStartCall | LoadScripts);
        if (entity != nullptr)
        {
            entity->SetParent(parent, false);
            if (version < MatrixVersion)
            {
                entity->SetPosition(head.position, false);
                entity->SetRotation(head.rotation, false);
                entity->SetScale(head.scale);
            }
            else
            {
                entity->SetMatrix(head.matrix, true);
            }
            // The path sets a prefab's top entity apart from its parts: ReadChildren counts only
            // children with an empty one.
            entity->prefabpath = prefabpath;
        }
    }
    else
    {
        entity = FindPrefabPart(parent, prefabindex);
    }
    if (entity == nullptr) return nullptr;
    entity->prefab = true;
    // No script block is stored with it, as a reference record holds none.
    Loaded(entity, head.id);
    return entity;
}

// The order counts. The parent comes before the placement, which is relative to it, and the
// placement before the steps that work from the global matrix or build a brush's hull. The
// material comes before the second round of colours.
void Map::Apply(Entity* entity, Entity* parent, const RecordHead& head, const Description& d, const Block& block)
{
    bool limb = limbrecord;
    if (parent == nullptr) root = entity;
    if (d.hidden) entity->Hide();
    Loaded(entity, head.id).script = block;
    // A limb is already a child of its parent, since it was found there; only new entities are
    // attached.
    if (!limb) entity->SetParent(parent, true);
    if (version < MatrixVersion)
    {
        entity->SetPosition(head.position, false);
        entity->SetRotation(head.rotation, false);
        entity->SetScale(head.scale);
    }
    else
    {
        entity->SetMatrix(head.matrix, false);
    }
    // The particles start from the emitter's place in the scene.
    if (entity->GetClass() == Object::EmitterClass) static_cast<Emitter*>(entity)->Reset();
    // A directional light aims the world's projected shadows along its own +z axis.
    if (entity->GetClass() == Object::DirectionalLightClass && entity->world != nullptr)
    {
        Mat4 global = entity->GetMatrix(true);
        entity->world->SetShadowDirection(Vec3(global.k.x, global.k.y, global.k.z));
    }
    if (version >= ShadowModeVersion) entity->SetShadowMode(head.shadowmode);
    for (int mode = 0; mode < 3; ++mode) entity->SetColor(d.color[mode], mode, false);
    entity->SetIntensity(d.intensity[0], 0, false);
    entity->SetIntensity(d.intensity[1], 1, false);
    // A brush's faces carry their own materials: it builds its hull in its place in the scene.
    if (entity->GetClass() == Object::BrushClass)
        static_cast<Brush*>(entity)->Build();
    else if (!d.material.empty())
    {
        Ref<Material> material = Ref<Material>::Adopt(Material::Load(d.material, 0));
        entity->SetMaterial(material.Get(), false);
    }
    // The field holds the stored mode exactly, whatever SetShadowMode made of it.
    if (version >= ShadowModeVersion) entity->shadowmode = head.shadowmode;
    // Set again so that the record's values stand whatever Build or SetMaterial did to them;
    // colour 0 is not repeated.
    entity->SetColor(d.color[1], 1, false);
    entity->SetColor(d.color[2], 2, false);

    entity->SetCollisionType(d.collisiontype);
    entity->SetSweptCollisionMode(d.swept);
    entity->SetCharacterControllerAngle(d.characterangle);
    // A mode outside the range is reported and the entity keeps the mode it has; the load goes on.
    if (d.physicsmode >= 0 && d.physicsmode <= Entity::CharacterPhysics)
        entity->SetPhysicsMode(d.physicsmode);
    else
        Debug::Failure("Map entity physics mode " + String::FromInt(d.physicsmode) + " not supported.");
    // Zero and negative masses leave the entity's mass as it is. MergeStaticBrush takes only
    // brushes whose mass is 0.
    if (d.mass > 0) entity->SetMass(d.mass);
    entity->SetNavigationMode(d.navigation, false);
    if (version >= OcclusionVersion) entity->SetOcclusionCullingMode(d.occlusion);
    entity->SetKeyValue("name", d.name);

    Ref<Shape> shape = Ref<Shape>::Adopt(MakeShape(d));
    if (shape != nullptr)
    {
        // The shape is built in the entity's own space, whatever its placement.
        Mat4 global = entity->GetMatrix(true);
        entity->SetMatrix(Mat4(), true);
        entity->SetShape(shape.Get());
        // Put back by the global matrix saved above, which undoes the move to the origin whatever
        // the parent's placement is.
        entity->SetMatrix(global, true);
    }
}

// The count is held against 12 bytes a record: with 100 bytes left, at most 8 children pass.
// counter is the rank handed to ReadPrefabReference and grows only after a matched part, so a
// part, a plain entity and another part get 0, 1 and 1.
void Map::ReadChildren(Entity* entity)
{
    int count = ReadCount(SmallestRecordBytes, "child count");
    int counter = 0;
    long long end = partend;
    for (int i = 0; i < count; ++i)
    {
        // A child that yielded nothing leaves partend at its own end; without this the next
        // sibling would have no bytes left.
        partend = end;
        Entity* child = ReadEntityRecord(entity, i, counter);
        // Scripts that a prefab loaded may have deleted the parent meanwhile.
        if (!IsLoaded(entity)) Damaged("Map entity deleted while its children loaded.");
        // A script run by a loading prefab may have deleted the child, so IsLoaded has to come
        // before its fields are read.
        if (child != nullptr && IsLoaded(child) && child->prefab && child->prefabpath.empty()) ++counter;
    }
    partend = end;
    // Sorted only when all are in: ReadModel and ReadBone find limbs by their position among the
    // parent's children, which sorting would shift.
    SortKids(entity);
}

void Map::SkipScriptBlock()
{
    int scripts = ReadCount(ScriptBytes, "script count");
    for (int k = 0; k < scripts; ++k)
    {
        ReadString();
        int properties = ReadCount(PropertyBytes, "property count");
        for (int p = 0; p < properties; ++p)
        {
            ReadString();
            // Value kind 0 holds a string index, the others a plain int; both take 4 bytes.
            if (stream->ReadInt() == 0) ReadString();
            else stream->ReadInt();
        }
    }
    if (version < ConnectionsVersion) return;
    Skip(stream, 3 * 4);
    int connections = ReadCount(ConnectionBytes, "connection count");
    for (int c = 0; c < connections; ++c)
    {
        for (int field = 0; field < 5; ++field) stream->ReadInt();
        int arguments = ReadCount(ArgumentBytes, "argument count");
        // The product fits an int, because ReadCount refuses a count whose bytes exceed what is
        // left of the part being read.
        Skip(stream, static_cast<int>(arguments * ArgumentBytes));
    }
}

// A limb record names a child of the loaded parent by position and makes nothing new; its path is
// read and ignored. Otherwise only a path with the extension "mdl", in any case, is loaded. A null
// from either way sends the caller to NoEntity.
Entity* Map::ReadModel(Entity* parent, int index)
{
    std::string modelpath = ReadString();
    limbrecord = stream->ReadInt() != 0;
    if (!limbrecord)
    {
        if (String::Lower(FileSystem::ExtractExt(modelpath)) != "mdl") return nullptr;
        return Model::Load(modelpath, 0);
    }
    if (parent == nullptr || index < 0 || index >= parent->CountChildren()) return nullptr;
    return parent->GetChild(index);
}

// Finds limbs as ReadModel does, but reports an index that the parent's children do not reach.
Entity* Map::ReadBone(Entity* parent, int index)
{
    limbrecord = stream->ReadInt() != 0;
    if (!limbrecord) return Bone::Create();
    if (parent == nullptr) return nullptr;
    if (index < 0 || index >= parent->CountChildren()) return Debug::Failure("Model limb not found.");
    return parent->GetChild(index);
}

// The fields are read even when no camera could be made, so the position stays right for the child
// count that follows.
Entity* Map::ReadCamera()
{
    Camera* camera = Camera::Create();
    float fov = stream->ReadFloat();
    if (camera != nullptr) camera->SetFOV(fov);
    // Near and far are read and, as scene files always were, not applied.
    stream->ReadFloat();
    stream->ReadFloat();
    if (version >= CameraPostEffectsVersion)
    {
        // A flag of 1 adds each ";"-separated path to the camera's post effects, in order.
        int flag = stream->ReadInt();
        std::string paths = ReadString();
        if (flag == 1 && camera != nullptr)
        {
            size_t start = 0;
            // start may equal the size, after a closing ";", and substr then gives an empty piece.
            // "a;;b" gives "a", an empty piece that is dropped, and "b"; start is then 5, past the
            // size of 4, and the loop ends.
            while (start <= paths.size())
            {
                size_t end = paths.find(';', start);
                if (end == std::string::npos) end = paths.size();
                std::string path = paths.substr(start, end - start);
                if (!path.empty()) camera->AddPostEffect(path);
                start = end + 1;
            }
        }
    }
    return camera;
}

// ReadEntityRecord calls this for three kinds only, so the default case is the point light.
Entity* Map::ReadLight(int kind)
{
    Light* light = nullptr;
    switch (kind)
    {
    case Object::DirectionalLightClass: light = DirectionalLight::Create(); break;
    case Object::SpotLightClass: light = SpotLight::Create(); break;
    default: light = PointLight::Create(); break;
    }
    // Older files store no range: the light keeps its kind's defaults.
    if (version < LightRangeVersion) return light;
    float range = stream->ReadFloat();
    if (light != nullptr) light->SetRange(range);
    if (kind == Object::SpotLightClass)
    {
        float outer = stream->ReadFloat();
        float inner = stream->ReadFloat();
        if (light != nullptr) static_cast<SpotLight*>(light)->SetConeAngles(outer, inner);
    }
    return light;
}

// Corners come first, then the faces that index them. The lightmaps must already be read, since a
// face takes its textures from them by index.
Entity* Map::ReadBrush()
{
    // Held until the data is read: a damaged record leaves no brush behind.
    Ref<Brush> brush = Ref<Brush>::Adopt(Brush::Create());
    int vertices = ReadCount(BrushVertexBytes, "brush vertex count");
    for (int v = 0; v < vertices; ++v)
    {
        Vec3 p = ReadVec3(stream);
        brush->AddVertex(p.x, p.y, p.z);
    }
    int faces = ReadCount(BrushFaceBytes, "brush face count");
    for (int f = 0; f < faces; ++f)
    {
        Face* face = brush->AddFace();
        int indices = ReadCount(FaceIndexBytes, "brush face vertex count");
        for (int k = 0; k < indices; ++k)
        {
            int index = stream->ReadInt();
            float u = stream->ReadFloat();
            float v = stream->ReadFloat();
            // A corner the brush lacks is left out, its lightmap coordinates with it.
            if (index < 0 || index >= vertices) continue;
            // The two lists grow together, so entry n of each belongs to the same corner. With 8
            // vertices an index of 8 is left out of both.
            face->AddIndice(index);
            face->lightmapcoords.push_back(Vec2(u, v));
        }
        if (stream->ReadInt() != 0) face->Hide();
        float shiftx = stream->ReadFloat();
        float shifty = stream->ReadFloat();
        face->SetTextureShift(shiftx, shifty);
        float rotationx = stream->ReadFloat();
        float rotationy = stream->ReadFloat();
        face->SetTextureRotation(rotationx, rotationy);
        float scalex = stream->ReadFloat();
        float scaley = stream->ReadFloat();
        face->SetTextureScale(scalex, scaley);
        face->SetSmoothGroup(stream->ReadInt());
        int lightmap = stream->ReadInt();
        // An index outside the list, such as -1, leaves the face without a lightmap. The second
        // list is tested by its own size, as files before version 14 have no second lightmaps.
        if (lightmap >= 0 && lightmap < static_cast<int>(lightmaps.size())) face->SetLightmap(lightmaps[lightmap], 0);
        if (lightmap >= 0 && lightmap < static_cast<int>(lightmaps2.size())) face->SetLightmap(lightmaps2[lightmap], 1);
        std::string material = ReadString();
        if (!material.empty())
        {
            Ref<Material> loaded = Ref<Material>::Adopt(Material::Load(material, 0));
            face->SetMaterial(loaded);
        }
    }
    if (Left() < 0) Damaged("Map entity record cut short.");
    // Built once its record has placed it (Apply).
    return brush.Detach();
}

// Every field is read and checked before the emitter is made, so a damaged record leaves nothing
// behind. The particle count comes first in the record but is checked last, just ahead of
// Emitter::Create. Apply resets the emitter once it has its place.
Entity* Map::ReadEmitter()
{
    // Vectors and colours are stored last component first.
    auto reversed3 = [this] {
        float z = stream->ReadFloat();
        float y = stream->ReadFloat();
        float x = stream->ReadFloat();
        return Vec3(x, y, z);
    };
    int count = stream->ReadInt();
    bool paused = stream->ReadInt() != 0;
    bool loop = stream->ReadInt() != 0;
    int duration = stream->ReadInt();
    float rotationspeed = stream->ReadFloat();
    Vec3 velocity = reversed3();
    Vec3 spread = reversed3();
    Vec3 acceleration = reversed3();
    int shape = stream->ReadInt();
    Vec3 volume = reversed3();
    bool rotationbyvelocity = stream->ReadInt() != 0;
    int viewmode = stream->ReadInt();
    Vec4 colors[2];
    for (Vec4& color : colors)
    {
        float a = stream->ReadFloat();
        float b = stream->ReadFloat();
        float g = stream->ReadFloat();
        float r = stream->ReadFloat();
        color = Vec4(r, g, b, a);
    }
    int alphapoints = ReadCount(ControlPointBytes, "emitter alpha point count");
    std::vector<Vec2> alpha;
    for (int i = 0; i < alphapoints; ++i)
    {
        float first = stream->ReadFloat();
        float second = stream->ReadFloat();
        // The pair is swapped: a stored 0.5, 1 becomes the point (1, 0.5).
        alpha.push_back(Vec2(second, first));
    }
    float maxscale = stream->ReadFloat();
    int scalepoints = ReadCount(ControlPointBytes, "emitter scale point count");
    std::vector<Vec2> scale;
    for (int i = 0; i < scalepoints; ++i)
    {
        float first = stream->ReadFloat();
        float second = stream->ReadFloat();
        scale.push_back(Vec2(second, first));
    }
    int quantity = stream->ReadInt();
    float columns = stream->ReadFloat();
    float rows = stream->ReadFloat();
    int cycles = stream->ReadInt();
    if (Left() < 0) Damaged("Map entity record cut short.");
    if (count < 0 || count > MaxFileParticles)
        Damaged("Map file emitter particle count " + String::FromInt(count) + " out of range.");

    Emitter* emitter = Emitter::Create(count);
    if (paused)
        emitter->Pause();
    else
        emitter->Play();
    emitter->SetLoopMode(loop, false);
    emitter->SetDuration(duration);
    emitter->SetRotationSpeed(rotationspeed);
    emitter->SetVelocity(velocity.x, velocity.y, velocity.z, 0);
    emitter->SetVelocity(spread.x, spread.y, spread.z, 1);
    emitter->SetAcceleration(acceleration.x, acceleration.y, acceleration.z);
    emitter->SetEmissionShape(shape);
    emitter->SetEmissionVolume(volume.x, volume.y, volume.z);
    emitter->SetRotationByVelocityMode(rotationbyvelocity);
    emitter->SetViewMode(viewmode);
    for (int i = 0; i < 2; ++i) emitter->SetParticleColor(colors[i].x, colors[i].y, colors[i].z, colors[i].w, i);
    // Cleared so that the file's points replace any the new emitter may start with instead of
    // adding to them.
    emitter->ClearAlphaControlPoints();
    for (const Vec2& point : alpha) emitter->AddAlphaControlPoint(point.x, point.y);
    emitter->SetMaxScale(maxscale);
    emitter->ClearScaleControlPoints();
    for (const Vec2& point : scale) emitter->AddScaleControlPoint(point.x, point.y);
    emitter->SetReleaseQuantity(quantity);
    // Truncated toward zero; values outside an int are refused like any count below 1.
    emitter->SetAnimationColumns(FloatToCount(columns));
    emitter->SetAnimationRows(FloatToCount(rows));
    emitter->SetAnimationCycles(cycles);
    return emitter;
}

Entity* Map::ReadAttractor()
{
    Attractor* attractor = Attractor::Create(10, 1);
    // Nothing is checked here: a record cut short is caught by the caller after Apply, when the
    // attractor is already in the tables.
    attractor->SetForce(stream->ReadFloat());
    attractor->SetRange(stream->ReadFloat());
    attractor->SetAlphaMode(stream->ReadInt() != 0);
    return attractor;
}

Entity* Map::ReadJoint()
{
    // Four ints and two floats whose meaning scene files never gave: joints are not loaded.
    Skip(stream, 6 * 4);
    // Null sends the record to NoEntity: from version 10 on it is passed over with its children,
    // before that the entity section ends.
    return nullptr;
}
