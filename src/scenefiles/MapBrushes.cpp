// Map: static brushes merged into one model per octree node and settings, a
// surface per material and first lightmap.
#include "core/String.h"
#include "entities/Brush.h"
#include "entities/Model.h"
#include "files/FileSystem.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "physics/Collision.h"
#include "scene/OctreeNode.h"
#include "scene/World.h"
#include "scenefiles/Map.h"

namespace {
// Faces with a material of this file name are never drawn or merged.
const char* const CaulkMaterialName = "caulk.mat";

bool Caulk(Material* material)
{
    // A face without a material is not caulk, so it still merges. The path is cut to its file name
    // and lowered first: "Walls/CAULK.MAT" matches.
    if (material == nullptr) return false;
    return material->caulk || String::Lower(FileSystem::StripDir(material->GetPath())) == CaulkMaterialName;
}
}

// GetBrushModel is asked only at the first face worth merging: a brush whose faces are all caulk
// makes no model, yet still gives up its children and is released. If no model can be had, nothing
// has been added so far and the brush stays an ordinary entity. After true the caller must treat
// the entity as gone.
bool Map::MergeStaticBrush(Entity* entity)
{
    if (entity->GetClass() != Object::BrushClass) return false;
    if (entity->GetComponent() != nullptr || entity->GetMass() != 0) return false;
    int type = entity->GetCollisionType();
    if (type == Collision::Trigger || type == Collision::Fluid) return false;

    Brush* brush = static_cast<Brush*>(entity);
    Model* model = nullptr;
    for (int f = 0; f < brush->CountFaces(); ++f)
    {
        Face* face = brush->GetFace(f);
        Surface* surface = face->surface;
        if (surface == nullptr || Caulk(surface->GetMaterial())) continue;
        if (model == nullptr) model = GetBrushModel(brush);
        if (model == nullptr) return false;
        // Faces share a surface when material and first lightmap agree; the second lightmap is not
        // compared but taken from the face that opened the surface.
        Surface* target = model->FindSurface(surface->GetMaterial(), face->GetLightmap(0));
        if (target == nullptr)
        {
            target = model->AddSurface();
            if (target == nullptr) continue;
            target->SetMaterial(surface->GetMaterial());
            target->SetTexture(face->GetLightmap(0), 0);
            target->SetTexture(face->GetLightmap(1), 1);
        }
        surface->Add(target, brush->mat);
    }
    while (brush->CountChildren() > 0) brush->GetChild(0)->SetParent(nullptr, true);
    brush->Release();
    return true;
}

Model* Map::GetBrushModel(Brush* brush)
{
    std::vector<Model*>* candidates = &models;
    if (brush->world != nullptr && brush->world->octree != nullptr)
    {
        OctreeNode* node = brush->world->octree->FindNode(brush->GetPosition(true));
        // A node seen for the first time gets an empty list here. std::map keeps its values in
        // place, so the pointer stays good.
        candidates = &nodemodels[node];
    }
    for (Model* model : *candidates)
        if (model->GetCollisionType() == brush->GetCollisionType() &&
            model->GetNavigationMode() == brush->GetNavigationMode() && model->shadowmode == brush->shadowmode)
            return model;
    // No model agrees in all three settings. Two brushes in one node that differ only in shadow
    // mode thus end in two models.
    Model* model = Model::Create();
    if (model == nullptr) return nullptr;
    // Merged level geometry receives projected shadows.
    model->scenegeometry = true;
    model->SetCollisionType(brush->GetCollisionType());
    model->SetNavigationMode(brush->GetNavigationMode(), false);
    // As stored, whatever SetShadowMode would make of it.
    model->shadowmode = brush->shadowmode;
    candidates->push_back(model);
    return model;
}

// Run after the last merge: collision mesh and boxes are built from the surfaces as they stand
// then, so the surfaces are brought up to date first.
void Map::FinishBrushModels()
{
    auto finish = [](Model* model) {
        for (Ref<Surface>& surface : model->surfaces)
        {
            surface->UpdateAABB();
            surface->Update(false);
        }
        model->BuildPolyMeshShape();
        model->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB | Entity::RecursiveAABB);
        model->UpdateOctree(false);
    };
    for (Model* model : models) finish(model);
    for (auto& [node, list] : nodemodels)
        for (Model* model : list) finish(model);
}
