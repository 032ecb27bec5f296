#pragma once
#include "graphics/OcclusionQuery.h"

// An occlusion query on one GL query object of GL_ANY_SAMPLES_PASSED, made in
// the context current at construction. GL allows one active query per
// target, so at most one query of the whole program is in progress; the
// protocol (no Begin while another runs or while the result is pending, no
// End without Begin, no GetState while one runs) is asserted.
class OpenGL2OcclusionQuery : public OcclusionQuery
{
public:
    explicit OpenGL2OcclusionQuery(GraphicsDriver* driver);
    ~OpenGL2OcclusionQuery() override;

    void Reset() override;
    void Begin() override;
    void End() override;
    int GetResult() override { return static_cast<int>(result); }
    // Reads the result once it is available (2 until then, 3 from then on).
    int GetState() override;

    // Whether a query of the program is in progress.
    static bool AnyActive() { return anyactive; }

private:
    static constexpr unsigned int NewResult = 100;    // counts as visible
    static constexpr unsigned int ResetResult = 1000;  // counts as visible

    unsigned int name = 0;  // the GL query object
    unsigned int result = NewResult;
    bool active = false;   // between Begin and End
    bool issued = false;   // End ran since creation or Reset
    bool pending = false;  // issued and not read back

    static bool anyactive;
};
