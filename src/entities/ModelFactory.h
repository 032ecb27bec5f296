#pragma once
#include <string>

#include "core/Ref.h"
#include "files/Asset.h"

class GraphicsDriver;
class Model;
class Stream;

// A model file, read once and kept as a master tree of models and bones, of
// which Model::Load hands out instances that share its surfaces. The file is
// a chunk tree (ModelFileReader) or, with the extension "ser", an object
// stream holding a model. Each instance's root holds one reference, the
// driver's cache a plain pointer: the file stays loaded while an instance
// lives. Files are untrusted: a damaged one is refused with
// "Error: Damaged model file "<path>": <what>." and leaves no tree.
class ModelFactory : public Asset
{
public:
    // Counted by the current graphics driver's CountModels while it lives.
    ModelFactory();
    // Prints "Deleting model" with the path, when it has one.
    ~ModelFactory() override;

    // Reads the file at the path; false when it cannot be read or holds no model.
    bool Reload(int flags) override;
    // Drops the master tree.
    void Reset() override;
    // Model files are not copied: models are.
    Asset* Copy() override { return nullptr; }
    // Reads a chunk file from an open stream into the master tree (the flags change nothing).
    bool ReadFile(Stream* stream, int flags);
    // A new instance of the master tree in the current world (one reference,
    // holding one of this file), or null without a tree.
    Model* Instance();
    // The error line of a damaged file, false for the caller to return.
    bool Damaged(const std::string& what);

    Ref<Model> root;               // the master tree; in no world
    bool occlusionculling = false;  // a large mesh or an animation: instances cull by occlusion queries

private:
    // The object stream of a ".ser" file.
    bool ReadObjectStream(Stream* stream);

    GraphicsDriver* graphics = nullptr;  // counts this file among its models
};
