/*
 * Turns a model file into a master tree and makes the instances that scenes use. Reload drops the
 * old tree, opens the path and chooses the reader by extension: ReadObjectStream for "ser" in
 * either case, ReadFile for the rest. Both build the tree while no world is current, and Instance,
 * called later, copies it into the world current by then. A failed load leaves root null, which
 * Instance answers with null.
 */
#include "entities/ModelFactory.h"

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "entities/Model.h"
#include "entities/ModelFileReader.h"
#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "graphics/GraphicsDriver.h"
#include "scene/World.h"

namespace {
// The two integers before a ".ser" file's object stream.
const int ObjectStreamHeader = 8;

// No world is current while the master tree is made: its entities join none.
class NoCurrentWorld
{
public:
    NoCurrentWorld() : saved(World::GetCurrent()) { World::SetCurrent(nullptr); }
    ~NoCurrentWorld() { World::SetCurrent(saved); }
    NoCurrentWorld(const NoCurrentWorld&) = delete;
    NoCurrentWorld& operator=(const NoCurrentWorld&) = delete;

private:
    World* saved;
};
}

ModelFactory::ModelFactory()
{
    // Kept so that the destructor lowers the count of this same driver, even if another is current
    // by then.
    graphics = GraphicsDriver::GetCurrent();
    driver = graphics;
    if (graphics != nullptr) ++graphics->modelcount;
}

ModelFactory::~ModelFactory()
{
    root = nullptr;
    if (graphics != nullptr) --graphics->modelcount;
    if (!path.empty()) System::Print("Deleting model \"" + path + "\"");
}

void ModelFactory::Reset()
{
    root = nullptr;
}

bool ModelFactory::Damaged(const std::string& what)
{
    return Debug::Failure("Damaged model file \"" + path + "\": " + what + ".");
}

bool ModelFactory::Reload(int flags)
{
    occlusionculling = false;
    root = nullptr;
    if (path.empty()) return false;
    System::Print("Loading model \"" + path + "\"");
    // The model loader's own fixed text: no "Error:", no quotes.
    Ref<Stream> stream = Ref<Stream>::Adopt(InputFile::Open(path, InputFile::FailureLine::Bare));
    if (stream == nullptr) return false;
    if (String::Lower(FileSystem::ExtractExt(path)) == "ser") return ReadObjectStream(stream);
    return ReadFile(stream, flags);
}

bool ModelFactory::ReadObjectStream(Stream* stream)
{
    if (stream->GetSize() - stream->GetPos() < ObjectStreamHeader) return Damaged("it holds no object stream");
    stream->ReadInt();
    stream->ReadInt();
    Ref<Object> object;
    {
        // The inner block ends the guard right after the read, so the former world is current
        // again for the checks below.
        NoCurrentWorld noworld;
        object = Ref<Object>::Adopt(Object::ReadObjectChecked(stream));
    }
    if (object == nullptr) return Damaged("its object stream is damaged");
    Model* model = dynamic_cast<Model*>(object.Get());
    if (model == nullptr) return Damaged("its object stream holds no model");
    // The root takes a reference of its own, since object gives up the one it adopted on return.
    root.Reset(model);
    return true;
}

bool ModelFactory::ReadFile(Stream* stream, int)
{
    occlusionculling = false;
    root = nullptr;
    // Declared before the reader, so it is destroyed after it: the world comes back only once the
    // reader is gone.
    NoCurrentWorld noworld;
    ModelFileReader reader(*this, stream);
    if (reader.Read()) return true;
    root = nullptr;
    return false;
}

Model* ModelFactory::Instance()
{
    if (root == nullptr) return nullptr;
    Model* model = root->Instance(true);
    if (model == nullptr) return nullptr;
    // Only the top model of the instance gets the file reference; its children are given none
    // here.
    model->factory.Reset(this);
    model->SetOcclusionCullingMode(occlusionculling);
    return model;
}
