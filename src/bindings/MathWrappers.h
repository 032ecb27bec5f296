#pragma once
// Hand-written field accessors of the math value types, included only by the
// generated bindings (math.pkg).
//
// Value fields (min, max, center, size of AABB; i, j, k, t of Mat4) reach the
// script as values that alias the member inside their owner. The generated
// getter would leave the owner free to be collected while the script still
// holds the field, as in `local t = (a * b).t`, and every later use of t would
// touch freed memory. These getters tie the field's value to its owner's, so
// the owner lives at least as long as the field is held.
//
// Self is read through ScriptFieldSelf, which checks its class, as the
// generated accessors do (wrappers.lua).
//
// r, g, b and a are second names of x, y, z and w. Generated from a rename,
// their accessors would report a missing self under the first name; these
// report the name the script used.
#include <lua.hpp>
#include <tolua++.h>

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "math/dVec3.h"
#include "scripting/LuaRegistry.h"
#include "scripting/ObjectScripting.h"

namespace {
// Registry key of the table that maps each field value to its owner (weak keys:
// an entry goes when the script lets go of the field value).
char FieldOwnersKey;


// Pushes the member as a value of type that aliases it, tied to the owner at index 1.
int PushValueField(lua_State* L, Object* member, const char* type)
{
    ScriptPushMember(L, member, type);
    LuaRegistry::PushWeakKeyedTable(L, &FieldOwnersKey);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 1;
}
}

#define ORVANTESK_VALUE_FIELD(Class, name, Type)                                                 \
    static int tolua_get_##Class##_##name(lua_State* L)                                          \
    {                                                                                            \
        Class* self = static_cast<Class*>(ScriptFieldSelf(L, "const " #Class));              \
        if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable '" #name "'", nullptr); \
        return PushValueField(L, &self->name, #Type);                                            \
    }

#define TOLUA_DISABLE_tolua_get_AABB_min
#define TOLUA_DISABLE_tolua_get_AABB_max
#define TOLUA_DISABLE_tolua_get_AABB_center
#define TOLUA_DISABLE_tolua_get_AABB_size
ORVANTESK_VALUE_FIELD(AABB, min, Vec3)
ORVANTESK_VALUE_FIELD(AABB, max, Vec3)
ORVANTESK_VALUE_FIELD(AABB, center, Vec3)
ORVANTESK_VALUE_FIELD(AABB, size, Vec3)

#define TOLUA_DISABLE_tolua_get_Mat4_i
#define TOLUA_DISABLE_tolua_get_Mat4_j
#define TOLUA_DISABLE_tolua_get_Mat4_k
#define TOLUA_DISABLE_tolua_get_Mat4_t
ORVANTESK_VALUE_FIELD(Mat4, i, Vec4)
ORVANTESK_VALUE_FIELD(Mat4, j, Vec4)
ORVANTESK_VALUE_FIELD(Mat4, k, Vec4)
ORVANTESK_VALUE_FIELD(Mat4, t, Vec4)

// The getter and setter of a second name of a component, as the generated ones for the first name.
#define ORVANTESK_COMPONENT_NAME(Class, name, member, Number)                                    \
    static int tolua_get_##Class##_##name(lua_State* L)                                          \
    {                                                                                            \
        Class* self = static_cast<Class*>(ScriptFieldSelf(L, "const " #Class));              \
        if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable '" #name "'", nullptr); \
        tolua_pushnumber(L, static_cast<lua_Number>(self->member));                              \
        return 1;                                                                                \
    }                                                                                            \
    static int tolua_set_##Class##_##name(lua_State* L)                                          \
    {                                                                                            \
        Class* self = static_cast<Class*>(ScriptFieldSelf(L, "const " #Class));              \
        tolua_Error error;                                                                       \
        if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable '" #name "'", nullptr); \
        if (!tolua_isnumber(L, 2, 0, &error)) tolua_error(L, "#vinvalid type in variable assignment.", &error); \
        self->member = static_cast<Number>(tolua_tonumber(L, 2, 0));                             \
        return 0;                                                                                \
    }

#define TOLUA_DISABLE_tolua_get_Vec2_r
#define TOLUA_DISABLE_tolua_set_Vec2_r
#define TOLUA_DISABLE_tolua_get_Vec2_g
#define TOLUA_DISABLE_tolua_set_Vec2_g
ORVANTESK_COMPONENT_NAME(Vec2, r, x, float)
ORVANTESK_COMPONENT_NAME(Vec2, g, y, float)

#define TOLUA_DISABLE_tolua_get_Vec3_r
#define TOLUA_DISABLE_tolua_set_Vec3_r
#define TOLUA_DISABLE_tolua_get_Vec3_g
#define TOLUA_DISABLE_tolua_set_Vec3_g
#define TOLUA_DISABLE_tolua_get_Vec3_b
#define TOLUA_DISABLE_tolua_set_Vec3_b
ORVANTESK_COMPONENT_NAME(Vec3, r, x, float)
ORVANTESK_COMPONENT_NAME(Vec3, g, y, float)
ORVANTESK_COMPONENT_NAME(Vec3, b, z, float)

#define TOLUA_DISABLE_tolua_get_Vec4_r
#define TOLUA_DISABLE_tolua_set_Vec4_r
#define TOLUA_DISABLE_tolua_get_Vec4_g
#define TOLUA_DISABLE_tolua_set_Vec4_g
#define TOLUA_DISABLE_tolua_get_Vec4_b
#define TOLUA_DISABLE_tolua_set_Vec4_b
#define TOLUA_DISABLE_tolua_get_Vec4_a
#define TOLUA_DISABLE_tolua_set_Vec4_a
ORVANTESK_COMPONENT_NAME(Vec4, r, x, float)
ORVANTESK_COMPONENT_NAME(Vec4, g, y, float)
ORVANTESK_COMPONENT_NAME(Vec4, b, z, float)
ORVANTESK_COMPONENT_NAME(Vec4, a, w, float)

#define TOLUA_DISABLE_tolua_get_dVec3_r
#define TOLUA_DISABLE_tolua_set_dVec3_r
#define TOLUA_DISABLE_tolua_get_dVec3_g
#define TOLUA_DISABLE_tolua_set_dVec3_g
#define TOLUA_DISABLE_tolua_get_dVec3_b
#define TOLUA_DISABLE_tolua_set_dVec3_b
ORVANTESK_COMPONENT_NAME(dVec3, r, x, double)
ORVANTESK_COMPONENT_NAME(dVec3, g, y, double)
ORVANTESK_COMPONENT_NAME(dVec3, b, z, double)

#undef ORVANTESK_VALUE_FIELD
#undef ORVANTESK_COMPONENT_NAME
