#pragma once
// Hand-written field setters of Entity, included only by the generated
// bindings. A plain store of the parent or world pointer would leave the old
// parent's child list and the world's lists pointing at the entity: the
// parent goes through Entity::SetParent (keeping the local values, as the
// stored pointer would), and an entity stays in the world it was made in.
#include <lua.hpp>
#include <tolua++.h>

#include "scene/Entity.h"
#include "scene/World.h"
#include "scripting/ObjectScripting.h"

namespace {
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
