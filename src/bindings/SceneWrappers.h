#pragma once
// Hand-written wrappers of Entity, included only by the generated bindings.
// Field setters: a plain store of the parent or world pointer would leave the
// old parent's child list and the world's lists pointing at the entity: the
// parent goes through Entity::SetParent (keeping the local values, as the
// stored pointer would), and an entity stays in the world it was made in.
// SetMaterial's path form: the generated check lets nil through as an empty
// path, so Entity:SetMaterial(nil) would never reach the material form that
// removes the material. SetPosition's last form repeats the three-number
// signature at double precision: the engine has no double form, so its
// wrapper narrows the numbers itself.
#include <string>

#include <lua.hpp>
#include <tolua++.h>

#include "graphics/Material.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "scripting/ObjectScripting.h"

// The material form and the three-float position form, generated.
static int tolua_engine_Entity_SetMaterial00(lua_State* tolua_S);
static int tolua_engine_Entity_SetPosition02(lua_State* tolua_S);

namespace {
// Entity:SetMaterial(path, recursive = false): the path is pushed back. Anything
// but a path (or a number, which Lua reads as one) goes to the material form.
int tolua_engine_Entity_SetMaterial01(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "Entity", 0, &error) || lua_isnil(L, 2) || !lua_isstring(L, 2) ||
        !tolua_isboolean(L, 3, 1, &error) || !tolua_isnoobj(L, 4, &error))
        return tolua_engine_Entity_SetMaterial00(L);
    Entity* self = static_cast<Entity*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) tolua_error(L, "invalid 'self' in function 'SetMaterial'", nullptr);
    bool recursive = tolua_toboolean(L, 3, 0) != 0;
    {
        std::string path = lua_tostring(L, 2);
        self->SetMaterial(path, recursive);
    }
    // The converted argument goes back, as every generated string form does.
    lua_pushvalue(L, 2);
    lua_tostring(L, -1);
    return 1;
}

// Entity:SetPosition(x, y, z, global = false), tried before the float form it
// falls back to; it takes every call that one would.
int tolua_engine_Entity_SetPosition03(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "Entity", 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnumber(L, 4, 0, &error) || !tolua_isboolean(L, 5, 1, &error) ||
        !tolua_isnoobj(L, 6, &error))
        return tolua_engine_Entity_SetPosition02(L);
    Entity* self = static_cast<Entity*>(tolua_tousertype(L, 1, nullptr));
    double x = tolua_tonumber(L, 2, 0);
    double y = tolua_tonumber(L, 3, 0);
    double z = tolua_tonumber(L, 4, 0);
    bool global = tolua_toboolean(L, 5, 0) != 0;
    if (self == nullptr) tolua_error(L, "invalid 'self' in function 'SetPosition'", nullptr);
    self->SetPosition(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), global);
    return 0;
}

int tolua_set_Entity_parent_ptr(lua_State* L)
{
    Entity* self = static_cast<Entity*>(ScriptFieldSelf(L, "const Entity"));
    tolua_Error error;
    if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable 'parent'", nullptr);
    if (!tolua_isusertype(L, 2, "Entity", 0, &error)) tolua_error(L, "#vinvalid type in variable assignment.", &error);
    self->SetParent(static_cast<Entity*>(tolua_tousertype(L, 2, nullptr)), false);
    return 0;
}

int tolua_set_Entity_world_ptr(lua_State* L)
{
    Entity* self = static_cast<Entity*>(ScriptFieldSelf(L, "const Entity"));
    tolua_Error error;
    if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable 'world'", nullptr);
    if (!tolua_isusertype(L, 2, "World", 0, &error)) tolua_error(L, "#vinvalid type in variable assignment.", &error);
    if (static_cast<World*>(tolua_tousertype(L, 2, nullptr)) != self->world)
    {
        error.index = 2;
        error.array = 0;
        error.type = "the entity's own World";
        tolua_error(L, "#vinvalid type in variable assignment.", &error);
    }
    return 0;
}
}
