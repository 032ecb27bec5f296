// Entity copies, stream records and debug text.
#include "core/ClampToInteger.h"
#include "core/Debug.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "graphics/Material.h"
#include "math/Vec2.h"
#include "scene/Entity.h"
#include "scripting/Component.h"
#include "scripting/ComponentBase.h"

namespace {
// Object streams nest one record per level of children; deeper input is refused
// before it can exhaust the native stack.
const int MaxStreamDepth = 256;
int streamdepth = 0;
// Bytes of the entity's own record: a matrix of 16 floats and a box of 6.
const long long RecordBytes = (16 + 6) * 4;
const long long IntBytes = 4;

long long Remaining(Stream* stream)
{
    return static_cast<long long>(stream->GetSize()) - stream->GetPos();
}

// A copy of a script value object of the types a property declares, owned by its receiver.
Object* CopyValue(Object* value)
{
    if (auto* v = dynamic_cast<Vec2*>(value)) return new Vec2(v->x, v->y);
    if (auto* v = dynamic_cast<Vec3*>(value)) return new Vec3(v->x, v->y, v->z);
    if (auto* v = dynamic_cast<Vec4*>(value)) return new Vec4(v->x, v->y, v->z, v->w);
    return nullptr;
}

void CopyScriptProperties(Entity* source, Entity* target)
{
    Component* from = source->GetComponent();
    Component* to = target->GetComponent();
    if (from == nullptr || to == nullptr || from->scriptclass == nullptr) return;
    for (const auto& [name, type] : from->scriptclass->properties)
    {
        if (type == "float")
            to->SetFloat(name, source->GetFloat(name));
        else if (type == "int" || type == "choice")
            to->SetInt(name, ClampToInteger<int>(source->GetFloat(name)));
        else if (type == "string" || type == "choiceedit" || type == "path")
            to->SetString(name, source->GetString(name));
        else if (type == "bool")
            to->SetBool(name, source->GetBool(name));
        else if (type == "entity")
            to->SetObject(name, source->GetObject(name), false);
        else if (type == "vec2" || type == "vec3" || type == "vec4" || type == "color")
        {
            Object* copy = CopyValue(source->GetObject(name));
            if (copy != nullptr) to->SetObject(name, copy, true);
        }
    }
}
}

void Entity::CopyTo(Entity* target, int)
{
    if (target == nullptr) return;
    target->prefab = prefab;
    target->navigationmode = navigationmode;
    // The target releases its own material and holds the source's with a reference of its own.
    target->material = material;
    target->SetShadowMode(shadowmode);
    target->SetShape(shape, Mat4());
    target->bones.assign(bones.size(), nullptr);
    target->sequences = sequences;
    target->sequencelengths = sequencelengths;
    // LATER(animation): the first of the two skinmatrices (what skinning uses for an
    // empty bone-table entry) is copied here.
    target->SetViewRange(viewrange);
    target->SetCollisionType(collisiontype);
    target->position = Vec3(position.x, position.y, position.z);
    target->rotation = Vec3(rotation.x, rotation.y, rotation.z);
    target->scale = Vec3(scale.x, scale.y, scale.z);
    target->quat = Quat(quat.x, quat.y, quat.z, quat.w);
    target->mat = Mat4(mat.i, mat.j, mat.k, mat.t);
    for (int i = 0; i < 3; ++i) target->color[i] = Vec4(color[i].x, color[i].y, color[i].z, color[i].w);
    target->keys = keys;
    target->hidden = hidden;
    target->localaabb = localaabb;
    target->aabb = aabb;
    target->shadowcaster = shadowcaster;
    target->brushpoint = brushpoint;
    target->limb = limb;
    target->modelroot = modelroot;
    target->loadmat = Mat4(loadmat.i, loadmat.j, loadmat.k, loadmat.t);
    target->SetMass(GetMass());
    Debug::Assert(target->GetMass() == GetMass());
    // Through the setters, so that a source in character mode gives the copy a controller of its own.
    target->SetPhysicsMode(physicsmode);
    target->SetCharacterControllerAngle(controllerangle);
    if (component != nullptr && component->scriptclass != nullptr)
    {
        target->SetScript(component->scriptclass->GetPath(), false);
        CopyScriptProperties(this, target);
    }
}

void Entity::CopyKids(Entity* target, int mode)
{
    if (target == nullptr) return;
    KidList::Walk walk(kids);
    while (Entity* child = walk.Step())
    {
        Entity* copy = mode == 1 ? child->Copy(true) : child->Instance(true);
        if (copy == nullptr) continue;
        copy->SetParent(target, true);
        if (modelroot) copy->RegisterBones(target);
    }
}

void Entity::Write(Stream* stream)
{
    Mat4 local;
    local.SetTRS(position, quat, scale);
    local.Write(stream);
    localaabb.Write(stream);
}

// One reader for both: the plain read is the checked one, and a damaged record
// ends it with the fixed text of the check that refused it.
void Entity::Read(Stream* stream)
{
    if (!ReadRecord(stream)) Debug::Error(GetRecordDamage());
}

void Entity::WriteKids(Stream* stream)
{
    stream->WriteInt(CountChildren());
    for (Entity* child = kids.Front(); child != nullptr; child = KidList::Next(child))
    {
        stream->WriteInt(child->GetClass());
        child->Write(stream);
    }
}

bool Entity::ReadRecord(Stream* stream)
{
    if (Remaining(stream) < RecordBytes) return DamagedRecord("Object stream cut short.");
    mat.Read(stream);
    UpdateLocalTransform();
    localaabb.Read(stream);
    return true;
}

bool Entity::ReadKidsRecord(Stream* stream)
{
    if (Remaining(stream) < IntBytes) return DamagedRecord("Invalid child count in object stream.");
    int count = stream->ReadInt();
    if (count < 0) return DamagedRecord("Invalid child count in object stream.");
    if (streamdepth >= MaxStreamDepth) return DamagedRecord("Object stream nested too deeply.");
    ++streamdepth;
    struct DepthGuard
    {
        ~DepthGuard() { --streamdepth; }
    } guard;
    // Each child takes its class id at least, so a count the bytes cannot hold
    // ends at the first child whose id is missing (ReadObjectChecked refuses it).
    for (int i = 0; i < count; ++i)
    {
        // A refused child has noted its damage.
        Ref<Object> object = Ref<Object>::Adopt(Object::ReadObjectChecked(stream));
        if (object == nullptr) return false;
        Entity* child = dynamic_cast<Entity*>(object.Get());
        if (child == nullptr) return DamagedRecord("Invalid child in object stream.");
        child->SetParent(this, false);
        object.Detach();
    }
    return true;
}

std::string Entity::Debug()
{
    // The keys, the literal "0xhexaddress" among them, are the script API's debug text.
    std::string text = "{0xhexaddress=" + Object::GetAddress(this) + ",";
    text += "position=" + position.Debug() + ",";
    text += "rotation=" + rotation.Debug() + ",";
    text += "scale=" + scale.Debug() + ",";
    text += "mat=" + mat.Debug() + ",";
    text += "localaabb=" + localaabb.Debug() + ",";
    text += "aabb=" + aabb.Debug() + ",";
    text += "recursiveaabb=" + recursiveaabb.Debug() + ",";
    text += "color={0=" + color[0].Debug() + ",1=" + color[1].Debug() + ",2=" + color[2].Debug() + "},";
    text += "parent=" + Object::GetAddress(parent) + ",";
    text += "kids={";
    int index = 0;
    for (Entity* child = kids.Front(); child != nullptr; child = KidList::Next(child), ++index)
    {
        if (index > 0) text += ",";
        text += "[" + String::FromInt(index) + "]=" + Object::GetAddress(child);
    }
    return text + "}}";
}

void Entity::RegisterBones(Entity* root)
{
    if (modelroot) return;
    kids.ForEach([root](Entity* child) { child->RegisterBones(root); });
}

Entity* Entity::GetFileRoot()
{
    for (Entity* entity = this; entity != nullptr; entity = entity->parent)
    {
        if (entity->modelroot) return entity;
        if (!entity->limb) return nullptr;
    }
    return nullptr;
}
