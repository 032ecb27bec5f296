// Math values pushed on the Lua stack: new copies that Lua's collector deletes.
#include "math/AABB.h"
#include "math/Mat3.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scripting/Interpreter.h"

// The copies are made from the components, not copy-constructed: a copy
// would carry the source's object header (reference count, flags) with it.

void Interpreter::PushVec2(const Vec2& value)
{
    StateWithPushRoom();
    (new Vec2(value.x, value.y))->Push(true);
}

void Interpreter::PushVec3(const Vec3& value)
{
    StateWithPushRoom();
    (new Vec3(value.x, value.y, value.z))->Push(true);
}

void Interpreter::PushVec4(const Vec4& value)
{
    StateWithPushRoom();
    (new Vec4(value.x, value.y, value.z, value.w))->Push(true);
}

void Interpreter::PushMat3(const Mat3& value)
{
    StateWithPushRoom();
    (new Mat3(value.i, value.j, value.k))->Push(true);
}

void Interpreter::PushMat4(const Mat4& value)
{
    StateWithPushRoom();
    (new Mat4(value.i, value.j, value.k, value.t))->Push(true);
}

void Interpreter::PushAABB(const AABB& value)
{
    StateWithPushRoom();
    (new AABB(value.min, value.max))->Push(true);
}
