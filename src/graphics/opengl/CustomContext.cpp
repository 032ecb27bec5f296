/*
 * Forwards a drawing surface's operations to function pointers supplied by a host, handing each
 * the same userdata. Create stores the pointers before it calls Enable, since Enable already uses
 * them. Clear, Sync and Enable flush the gathered 2-D shapes first, so these are drawn before the
 * surface is cleared, presented or made the target.
 */
#include "graphics/opengl/CustomContext.h"

#include "graphics/GraphicsDriver.h"
#include "graphics/opengl/OpenGL.h"

CustomContext* CustomContext::Create(void* userdata, SizeCallback width, SizeCallback height,
                                     MakeCurrentCallback makecurrent, SyncCallback sync, ClearCallback clear)
{
    CustomContext* context = new CustomContext;
    context->userdata = userdata;
    context->widthcallback = width;
    context->heightcallback = height;
    context->makecurrentcallback = makecurrent;
    context->synccallback = sync;
    context->clearcallback = clear;
    context->Enable();
    return context;
}

int CustomContext::GetWidth()
{
    return widthcallback != nullptr ? widthcallback(userdata) : 0;
}

int CustomContext::GetHeight()
{
    return heightcallback != nullptr ? heightcallback(userdata) : 0;
}

void CustomContext::Clear(int components)
{
    FlushDrawing();
    if (clearcallback != nullptr) clearcallback(userdata, components);
}

void CustomContext::Sync(bool sync)
{
    FlushDrawing();
    if (synccallback != nullptr) synccallback(userdata, sync);
}

void CustomContext::Enable()
{
    FlushDrawing();
    driver->currentcontext = this;
    driver->currentbuffer = this;
    // Comes before the GL calls below, which act on whichever context is current; the projection
    // and viewport then take the size the host reports.
    if (makecurrentcallback != nullptr) makecurrentcallback(userdata);
    int width = GetWidth();
    int height = GetHeight();
    driver->projectionmatrix.SetOrtho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CW);
}
