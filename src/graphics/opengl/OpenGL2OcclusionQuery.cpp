/*
 * Takes a query through Begin, End and repeated GetState calls, with three flags telling how far
 * it has come. End marks it issued and pending; GetState clears pending once GL has the answer and
 * stores it. GetResult only returns the stored value, so until GetState reports Available it is
 * still that of creation, Reset or the query before.
 */
#include "graphics/opengl/OpenGL2OcclusionQuery.h"

#include "core/Debug.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/opengl/OpenGL.h"

bool OpenGL2OcclusionQuery::anyactive = false;

OpenGL2OcclusionQuery::OpenGL2OcclusionQuery(GraphicsDriver* owner)
{
    driver = owner;
    context = driver != nullptr ? driver->GetDrawingContext() : nullptr;
    Debug::Assert(!anyactive);
    // Without support the name stays 0, which the destructor skips and Begin asserts against.
    if (driver == nullptr || !driver->occlusionqueriessupported) return;
    CheckGLError();
    glGenQueries(1, &name);
    // A name becomes a query object only once it has been begun.
    glBeginQuery(GL_ANY_SAMPLES_PASSED, name);
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    Debug::Assert(glIsQuery(name) == GL_TRUE);
    CheckGLError();
}

OpenGL2OcclusionQuery::~OpenGL2OcclusionQuery()
{
    FlushDrawing();
    Debug::Assert(!anyactive);
    if (name != 0) glDeleteQueries(1, &name);
    name = 0;
}

void OpenGL2OcclusionQuery::Reset()
{
    issued = false;
    pending = false;
    active = false;
    result = ResetResult;
}

void OpenGL2OcclusionQuery::Begin()
{
    FlushDrawing();
    Debug::Assert(driver != nullptr && driver->GetDrawingContext() == context);
    Debug::Assert(!anyactive);
    Debug::Assert(GetState() != Pending);
    Debug::Assert(name != 0);
    Debug::Assert(glIsQuery(name) == GL_TRUE);
    glBeginQuery(GL_ANY_SAMPLES_PASSED, name);
    CheckGLError();
    active = true;
    anyactive = true;
}

void OpenGL2OcclusionQuery::End()
{
    FlushDrawing();
    Debug::Assert(glIsQuery(name) == GL_TRUE);
    Debug::Assert(anyactive);
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    CheckGLError();
    active = false;
    pending = true;
    issued = true;
    anyactive = false;
}

int OpenGL2OcclusionQuery::GetState()
{
    if (active) return InProgress;
    if (!issued) return NotIssued;
    if (!pending) return Available;
    Debug::Assert(glIsQuery(name) == GL_TRUE);
    Debug::Assert(!anyactive);
    GLint available = 0;
    // Asking for availability first keeps this from blocking: reading GL_QUERY_RESULT directly
    // would wait for the GPU to finish the query.
    glGetQueryObjectiv(name, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == 0) return Pending;
    pending = false;
    GLuint samples = 0;
    glGetQueryObjectuiv(name, GL_QUERY_RESULT, &samples);
    CheckGLError();
    // For GL_ANY_SAMPLES_PASSED this is a yes or no, 0 or 1, not a count of samples.
    result = samples;
    return Available;
}
