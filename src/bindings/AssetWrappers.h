#pragma once
// Hand-written setter of Asset.path, included only by the generated bindings.
// A plain store would leave the driver's cache entry under the old path
// pointing at an asset that now names another file; Asset::SetPath takes the
// asset out of the cache first. Checks and errors are the generated ones.
#include <string>

#include <lua.hpp>
#include <tolua++.h>

#include "files/Asset.h"
#include "scripting/ObjectScripting.h"

static int tolua_set_Asset_path(lua_State* L)
{
    Asset* self = static_cast<Asset*>(ScriptFieldSelf(L, "const Asset"));
    tolua_Error error;
    if (self == nullptr) tolua_error(L, "invalid 'self' in accessing variable 'path'", nullptr);
    if (!tolua_iscppstring(L, 2, 0, &error)) tolua_error(L, "#vinvalid type in variable assignment.", &error);
    self->SetPath(tolua_tocppstring(L, 2, nullptr));
    return 0;
}
