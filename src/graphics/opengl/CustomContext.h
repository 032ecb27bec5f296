#pragma once
#include "graphics/Context.h"

// A context whose surface belongs to a host program: the host supplies its
// size, makes its GL context current, clears it and presents it. The host's
// GL context must be one the engine can draw with (OpenGL 4).
class CustomContext : public Context
{
public:
    using SizeCallback = int (*)(void* userdata);
    using MakeCurrentCallback = void (*)(void* userdata);
    using SyncCallback = void (*)(void* userdata, bool sync);
    // mask: Buffer::Color and Buffer::Depth bits.
    using ClearCallback = void (*)(void* userdata, int mask);

    // The new context, enabled.
    static CustomContext* Create(void* userdata, SizeCallback width, SizeCallback height,
                                 MakeCurrentCallback makecurrent, SyncCallback sync, ClearCallback clear);

    std::string GetClassName() const override { return "CustomContext"; }

    int GetWidth() override;
    int GetHeight() override;
    void Clear(int components = Depth | Color) override;
    void Sync(bool sync = true) override;
    // Makes the host's surface the driver's current context and render target.
    void Enable() override;
    // The host owns the surface: these do nothing.
    void SetMask(bool, bool, bool, bool) override {}
    void GetPixels(char*, int) override {}
    void Blit(Buffer*, int) override {}
    void SetMultisample(bool) override {}

private:
    CustomContext() : Context(nullptr) {}

    SizeCallback widthcallback = nullptr;
    SizeCallback heightcallback = nullptr;
    MakeCurrentCallback makecurrentcallback = nullptr;
    SyncCallback synccallback = nullptr;
    ClearCallback clearcallback = nullptr;
    void* userdata = nullptr;  // passed first to every callback
};
