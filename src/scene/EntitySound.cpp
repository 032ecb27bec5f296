// Sounds emitted by an entity: sources that follow it and are released when
// they end or when the entity goes.
#include "core/Debug.h"
#include "scene/Entity.h"
#include "sound/Source.h"

void Entity::EmitSound(Sound* sound, float range, float volume, float pitch, bool loop)
{
    Debug::Assert(sound != nullptr);
    Source* source = Source::Create();
    if (source == nullptr) return;
    source->SetPosition(GetPosition(true));
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->SetLoopMode(loop);
    source->SetRange(range);
    source->SetSound(sound);
    source->emitter = this;
    source->Play();
    sounds.push_front(Ref<Source>::Adopt(source));
}

void Entity::UpdateEmittedSounds()
{
    if (sounds.empty()) return;
    Vec3 global = GetPosition(true);
    for (auto it = sounds.begin(); it != sounds.end();)
    {
        Source* source = *it;
        source->SetPosition(global);
        if (source->GetState() != Source::Stopped)
        {
            ++it;
            continue;
        }
        source->emitter = nullptr;
        it = sounds.erase(it);
    }
}

void Entity::ReleaseEmittedSound(Source* source)
{
    for (auto it = sounds.begin(); it != sounds.end(); ++it)
    {
        if (*it != source) continue;
        source->emitter = nullptr;
        sounds.erase(it);
        return;
    }
}

void Entity::ReleaseEmittedSounds()
{
    // The sources go after their link back: none reaches for this entity while it leaves.
    for (Ref<Source>& source : sounds) source->emitter = nullptr;
    sounds.clear();
}
