#pragma once
#include <string>

#include "fixtures/SceneWriter.h"
#include "scene/EntityScriptFixture.h"
#include "scene/Pivot.h"
#include "scenefiles/Map.h"
#include "scenefiles/Prefab.h"

// A current world with the test drivers inside a fresh script working
// folder, and scene files written there by the tests' scene writer.
class MapTest : public EntityScriptTest
{
protected:
    // Writes the bytes as maps/<name> and loads them into the world.
    bool LoadBytes(const std::string& bytes, int flags = Map::LoadScripts | Asset::LoadQuiet,
                   const std::string& name = "scene.scn")
    {
        folder.Write("maps/" + name, bytes);
        return Map::Load("maps/" + name, flags);
    }
    bool LoadScene(const SceneFile::Scene& scene, int flags = Map::LoadScripts | Asset::LoadQuiet)
    {
        return LoadBytes(SceneFile::Write(scene), flags);
    }

    // The world's entity whose key "name" is name; null when none.
    Entity* Named(const std::string& name)
    {
        for (int i = 0; i < world->CountEntities(); ++i)
            if (world->GetEntity(i)->GetKeyValue("name") == name) return world->GetEntity(i);
        return nullptr;
    }

    // The lines of a capture that report errors.
    static std::vector<std::string> Errors(const PrintCapture& capture)
    {
        std::vector<std::string> errors;
        for (const std::string& line : capture.Lines())
            if (line.rfind("Error: ", 0) == 0) errors.push_back(line);
        return errors;
    }
};
