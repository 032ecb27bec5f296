// A camera's post effects: script components and shaders run in order over
// its lit picture, ping-ponging between its two post-effect buffers.
#include "core/String.h"
#include "entities/Camera.h"
#include "files/FileSystem.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "scripting/Component.h"
#include "scripting/ScriptCall.h"

namespace {
// Texture units the effects read: the render target's depth, the source picture, the target's second colour texture.
const int DepthUnit = 0;
const int SourceUnit = 1;
const int SecondColorUnit = 2;
const int FilledStyle = 0;
}

bool Camera::AddPostEffect(std::string& path)
{
    std::string extension = String::Lower(FileSystem::ExtractExt(path));
    if (extension == "lua")
    {
        Component* component = Component::Load(path, 0);
        if (component == nullptr) return false;
        posteffects.push_back(Ref<Object>::Adopt(component));
        ScriptCall call(component, "Start");
        return call.Exists() && call.Push(this).Run();
    }
    if (extension == "shader")
    {
        // Added when it loads; the answer is false either way.
        if (Shader* shader = Shader::Load(path, 0, "")) posteffects.push_back(Ref<Object>::Adopt(shader));
    }
    return false;
}

void Camera::ClearPostEffects()
{
    std::vector<Ref<Object>> effects;
    effects.swap(posteffects);
    for (Ref<Object>& effect : effects)
    {
        if (auto* component = dynamic_cast<Component*>(effect.Get()))
        {
            ScriptCall call(component, "Detach");
            call.Run();
        }
        effect = nullptr;
    }
}

void Camera::RenderPostEffects(Buffer* final)
{
    if (driver == nullptr) return;
    driver->SetShader(nullptr);
    if (posteffects.empty() || final == nullptr) return;
    driver->SetBlendMode(GraphicsDriver::Solid);
    float width = static_cast<float>(final->GetWidth());
    float height = static_cast<float>(final->GetHeight());
    Texture* depth = gbuffer != nullptr ? gbuffer->GetDepthTexture() : nullptr;
    Texture* secondcolor = gbuffer != nullptr ? gbuffer->GetColorTexture(1) : nullptr;
    // Taken out for the run: an effect that adds or clears effects changes the next render's chain.
    std::vector<Ref<Object>> effects = posteffects;
    size_t count = effects.size();
    for (size_t i = 0; i < count; ++i)
    {
        Buffer* source = posteffectbuffers[i % 2];
        Buffer* target = i + 1 == count ? final : posteffectbuffers[(i + 1) % 2].Get();
        if (source == nullptr || target == nullptr) break;
        // Each effect starts without a shader: a script effect's drawing, like a shader effect's rectangle,
        // would otherwise go through the shader effect before it.
        driver->SetShader(nullptr);
        target->Enable();
        Texture* sourcecolor = source->GetColorTexture(0);
        if (sourcecolor != nullptr) sourcecolor->SetFilter(Texture::Smooth);
        if (secondcolor != nullptr) secondcolor->SetFilter(Texture::Smooth);
        if (depth != nullptr) depth->Bind(DepthUnit);
        if (sourcecolor != nullptr) sourcecolor->Bind(SourceUnit);
        if (secondcolor != nullptr) secondcolor->Bind(SecondColorUnit);
        if (auto* component = dynamic_cast<Component*>(effects[i].Get()))
        {
            ScriptCall call(component, "Render");
            if (call.Exists())
                call.Push(this).Push(Context::GetCurrent()).Push(target).Push(depth).Push(sourcecolor)
                    .Push(secondcolor).Run();
        }
        else if (auto* shader = dynamic_cast<Shader*>(effects[i].Get()))
        {
            shader->Enable();
            driver->DrawRect(0, 0, width, height, FilledStyle);
        }
    }
    driver->SetShader(nullptr);
}
