/*
 * Draws the instances of one batch for a camera, or for a light's shadow pass. Draw enables the
 * surface and its material, which may leave a current shader, and that shader's flags pick the
 * path: instanced draws through DrawRecords, or a loop that sets the entity matrix and draws the
 * surface once per instance. Records lie end to end in instancedata, with the same index as their
 * entity. The GL buffers belong to the driver, so each path refills the one it uses before
 * drawing.
 */
#include "graphics/opengl/OpenGL4Batch.h"

#include <algorithm>

#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/RenderingCamera.h"
#include "graphics/SceneHooks.h"
#include "graphics/Shader.h"
#include "graphics/SkinningPose.h"
#include "graphics/Surface.h"
#include "graphics/Uniform.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"

namespace {
// A record of 16 floats takes 64 bytes, so the 16384-byte instance buffer holds 16384 / 64 = 256
// of them.
const int RecordBytes = Batch::RecordFloats * static_cast<int>(sizeof(float));
const int RecordColumns = 4;  // vec4 columns of a record's matrix
// Records one instanced draw hands over: what the instance buffer holds.
const int InstancesPerDraw = OpenGL4GraphicsDriver::UniformBufferSize / RecordBytes;
const float IdentityRecord[Batch::RecordFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Polygon modes of cameras and materials.
const int PointsMode = 1;
const int LinesMode = 2;
const int FilledMode = 4;

// The buffer also stays bound to the general target, which is where the glBufferSubData calls that
// follow write.
void BindUniformBuffer(unsigned int buffer, int binding)
{
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), buffer);
}

// Skins the surface for the entity's skeleton; false when the entity has
// none or its bone matrix list stays empty.
bool Skin(Surface* surface, Entity* entity, SkinningPose& pose)
{
    if (entity == nullptr || SceneHooks::current.skinningpose == nullptr) return false;
    if (!SceneHooks::current.skinningpose(entity, pose)) return false;
    // Runs before the matrix list is looked at, so the surface is updated even when the result is
    // false.
    surface->UpdateSkinning(pose);
    return pose.bonematrices != nullptr && !pose.bonematrices->empty();
}

// The skeleton's matrices into the bone buffer (bound): what the buffer holds of them.
void UploadBones(const SkinningPose& pose)
{
    const std::vector<float>& list = *pose.bonematrices;
    // A write past the end of the buffer would be refused by GL as a whole. 16384 bytes hold 4096
    // floats, so of a list of 5000 only the first 4096 are sent.
    size_t bytes = std::min(list.size() * sizeof(float), static_cast<size_t>(OpenGL4GraphicsDriver::UniformBufferSize));
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.data());
}
}

void OpenGL4Batch::Draw(RenderingCamera* camera, int first, int flushat)
{
    auto* driver = dynamic_cast<OpenGL4GraphicsDriver*>(surface->driver);
    if (driver == nullptr) return;
    bool shadowpass = camera != nullptr && camera->IsLight();
    int pass = shadowpass ? Material::ShadowPass : Material::NormalPass;
    CheckGLError();

    Material* material = surface->material;
    bool fallback = material == nullptr;
    if (fallback) material = driver->fallbackmaterial;
    if (material == nullptr) return;
    // A material without shadow mode casts nothing, and the batch leaves before the surface is
    // enabled.
    if (shadowpass && !material->GetShadowMode()) return;
    if (material->drawmode == 0) return;

    // What the material's enable makes current draws: none, when it makes none.
    Shader::ClearCurrent();
    surface->Enable(0, pass);
    if (fallback) material->Enable(0, pass);
    // A positive drawmode overrides the camera, a negative one leaves the choice to it, and with
    // no camera the faces are filled. Zero has already returned above.
    int polygonmode = material->drawmode > 0 ? material->drawmode : (camera != nullptr ? camera->GetPolygonMode()
                                                                                       : FilledMode);
    switch (polygonmode)
    {
    case FilledMode: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    case PointsMode: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case LinesMode: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: break;
    }
    Shader* shader = Shader::GetCurrent();
    // Nothing is drawn or counted without a shader, but what was enabled above still has to be
    // undone.
    if (shader == nullptr)
    {
        surface->Disable();
        if (fallback) material->Disable();
        return;
    }

    bool instanced = shader->ReceivesInstances();
    bool skinned = shader->boneblock && surface->CarriesBones();
    SkinningPose pose;
    bool hasskeleton = false;
    if (skinned)
    {
        // The bone buffer holds one skeleton at a time and each entity can have its own, so
        // skinned instances cannot share a draw.
        instanced = false;
        if (first >= 0 && first < static_cast<int>(entities.size()))
            hasskeleton = Skin(surface, entities[first], pose);
    }
    if (!instanced)
    {
        BindUniformBuffer(driver->bonematrixbuffer, OpenGL4GraphicsDriver::BoneMatrixBinding);
        if (hasskeleton)
            UploadBones(pose);
        else
            glBufferSubData(GL_UNIFORM_BUFFER, 0, RecordBytes, IdentityRecord);
    }

    CountDrawn(camera, shadowpass);

    int start = std::max(first, 0);
    // A flushat outside the drawn range is ignored. With first 2, flushat 5 and 10 instances,
    // records 2 to 4 are drawn, GL is flushed, and 5 to 9 follow.
    bool flushes = flushat >= start && flushat < instancecount;
    if (instanced)
    {
        if (flushes)
        {
            DrawRecords(surface, instancedata.data() + static_cast<size_t>(start) * RecordFloats, flushat - start);
            glFlush();
            start = flushat;
        }
        DrawRecords(surface, instancedata.data() + static_cast<size_t>(start) * RecordFloats, instancecount - start);
    }
    else
    {
        Uniform* entitymatrix = shader->GetBuiltIn(Shader::EntityMatrix);
        for (int j = start; j < instancecount; ++j)
        {
            if (flushes && j == flushat) glFlush();
            // The skeleton for a valid first was handled before the loop, so skinning here starts
            // with the instance after it.
            if (j > start && skinned)
            {
                SkinningPose next;
                if (Skin(surface, entities[j], next)) UploadBones(next);
            }
            if (entitymatrix != nullptr)
                entitymatrix->SetMat4(Mat4(instancedata.data() + static_cast<size_t>(j) * RecordFloats));
            surface->Draw(0);
        }
    }

    surface->Disable();
    if (fallback) material->Disable();
    CheckGLError();
}

void OpenGL4Batch::DrawRecords(Surface* surface, const float* records, int count)
{
    auto* driver = dynamic_cast<OpenGL4GraphicsDriver*>(surface->driver);
    if (driver == nullptr) return;
    Shader* shader = Shader::GetCurrent();
    // The attribute wins when a program has both it and the block.
    if (shader != nullptr && shader->instanceattribute)
    {
        DrawRecordAttributes(driver, surface, records, count);
        return;
    }
    BindUniformBuffer(driver->instancematrixbuffer, OpenGL4GraphicsDriver::InstanceMatrixBinding);
    // Every chunk overwrites the buffer from its start, because the instance number a shader
    // indexes with begins at 0 in each draw. 600 records go out as 256, 256 and 88.
    for (int done = 0; done < count; done += InstancesPerDraw)
    {
        int chunk = std::min(InstancesPerDraw, count - done);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(chunk) * RecordBytes,
                        records + static_cast<size_t>(done) * RecordFloats);
        surface->Draw(chunk);
    }
}

void OpenGL4Batch::DrawRecordAttributes(OpenGL4GraphicsDriver* driver, Surface* surface, const float* records,
                                        int count)
{
    // A negative count would become a huge size in the cast below.
    if (count < 1) return;
    // The software rasteriser runs its vertex stage once for every instance:
    // where a shader indexes the block with the instance number it gathers
    // the record for every vertex, but an attribute of one instance it fetches once.
    size_t bytes = static_cast<size_t>(count) * RecordBytes;
    glBindBuffer(GL_ARRAY_BUFFER, driver->instancerecordbuffer);
    // The storage grows but never shrinks here: after 300 records (19200 bytes), a draw of 100
    // rewrites the first 6400 bytes and allocates nothing.
    if (bytes > driver->instancerecordbytes)
    {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        driver->instancerecordbytes = bytes;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), records);
    const int columnbytes = 4 * static_cast<int>(sizeof(float));
    // The columns of a record start at bytes 0, 16, 32 and 48, and the stride of 64 leads to the
    // next record. Each pointer call remembers the buffer bound now, so it can be unbound before
    // the draw. Divisor 1 moves on once per instance instead of once per vertex.
    for (int column = 0; column < RecordColumns; ++column)
    {
        auto location = static_cast<GLuint>(OpenGL4GraphicsDriver::InstanceRecordLocation + column);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, RecordBytes,
                              reinterpret_cast<const void*>(static_cast<size_t>(column * columnbytes)));
        glVertexAttribDivisor(location, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    surface->Draw(count);
    // The context keeps one vertex-array object bound, so attributes left enabled or with a
    // divisor would carry over into later draws.
    for (int column = 0; column < RecordColumns; ++column)
    {
        auto location = static_cast<GLuint>(OpenGL4GraphicsDriver::InstanceRecordLocation + column);
        glVertexAttribDivisor(location, 0);
        glDisableVertexAttribArray(location);
    }
}
