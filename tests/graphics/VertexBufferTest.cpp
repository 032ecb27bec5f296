// Vertex and index arrays on the OpenGL 4 driver: what reaches the buffer
// objects, when an array uploads again, and how it is bound for drawing.
#include <memory>

#include "graphics/GraphicsTestSupport.h"
#include "graphics/Surface.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4IndiceArray.h"
#include "graphics/opengl/OpenGL4Surface.h"
#include "graphics/opengl/OpenGL4VertexArray.h"

namespace {
// Fixture for the tests below. The members are destroyed in reverse order, so the surface goes
// before the window whose context its buffers belong to.
class VertexBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // driver and surface without checking them again.
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
        surface = Ref<Surface>::Adopt(Surface::Create());
        ASSERT_NE(nullptr, dynamic_cast<OpenGL4Surface*>(surface.Get()));
    }

    // What the buffer object holds, read back from the adapter.
    static std::string BufferBytes(GLenum target, unsigned int buffer)
    {
        // The size is asked of the adapter, not taken from the bank, so a buffer of the wrong
        // length fails the comparison as well as wrong bytes do. The target is left unbound
        // afterwards.
        GLint size = 0;
        glBindBuffer(target, buffer);
        glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
        std::string bytes(static_cast<size_t>(size), '\0');
        glGetBufferSubData(target, 0, size, &bytes[0]);
        glBindBuffer(target, 0);
        return bytes;
    }
    static std::string BankBytes(Bank* bank) { return std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize())); }
    // Answers null for an array of another class. Most callers dereference the result at once, so
    // this suits only arrays made by the OpenGL driver.
    static OpenGL2VertexArray* GL(VertexArray* array) { return dynamic_cast<OpenGL2VertexArray*>(array); }

    WindowContext window{64, 64};
    GraphicsDriver* driver = nullptr;
    Ref<Surface> surface;
};
}

TEST_F(VertexBufferTest, UploadCopiesEveryArrayAndTheIndicesToTheirBuffers)
{
    surface->AddVertex(0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 0, 1, 0, 0, 1);
    surface->AddVertex(1, 0, 0, 0, 1, 0, 1, 0.25f, 0, 0, 0, 1, 0, 1);
    surface->AddVertex(0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f);
    surface->AddTriangle(0, 1, 2);
    surface->SetVertexBoneIndice(2, 3, 7);
    surface->UploadArrays();
    for (int attribute : {VertexArray::Position, VertexArray::Normal, VertexArray::TexCoords0, VertexArray::Color,
                          VertexArray::BoneIndices})
    {
        SCOPED_TRACE(attribute);
        OpenGL2VertexArray* array = GL(surface->GetArray(attribute));
        ASSERT_NE(nullptr, array);
        ASSERT_NE(0u, array->buffer);
        // A finished upload clears the flag and records the size. The next test shows that Enable
        // goes by these two when it decides whether to upload again.
        EXPECT_FALSE(array->modified);
        EXPECT_EQ(array->data->GetSize(), array->uploadedsize);
        EXPECT_EQ(BankBytes(array->data.get()), BufferBytes(GL_ARRAY_BUFFER, array->buffer));
    }
    auto* indices = dynamic_cast<OpenGL4IndiceArray*>(surface->indices.get());
    ASSERT_NE(nullptr, indices);
    EXPECT_EQ(BankBytes(indices->data.get()), BufferBytes(GL_ELEMENT_ARRAY_BUFFER, indices->buffer));
    // One triangle is three indices, so 6 bytes means two bytes for each index.
    EXPECT_EQ(6, indices->uploadedsize);
    CheckGLError();
}

TEST_F(VertexBufferTest, EnableUploadsWhenTheDataChangedOrGrew)
{
    surface->AddVertex(1, 2, 3);
    OpenGL2VertexArray* positions = GL(surface->positions.get());
    // The new array is still marked as modified, so this first Enable creates the buffer and fills
    // it with 1, 2, 3.
    positions->Enable();
    ASSERT_NE(0u, positions->buffer);
    unsigned int buffer = positions->buffer;

    // Bytes changed in place without SetModified stay on the processor side...
    positions->data->PokeFloat(0, 9);
    // Flag and size are both unchanged, so the adapter still has the old 1 although the bank now
    // starts with 9.
    positions->Enable();
    EXPECT_EQ(1.0f, reinterpret_cast<const float*>(BufferBytes(GL_ARRAY_BUFFER, buffer).data())[0]);
    // ...a new size uploads even without it, into the same buffer object.
    positions->data->Resize(24);
    // A position is three floats, 12 bytes, so 24 bytes hold two vertices and offset 12 is the
    // second one's x. The upload sends the whole bank, which also carries the earlier 9 across.
    positions->data->PokeFloat(12, 4);
    positions->Enable();
    EXPECT_EQ(buffer, positions->buffer);
    EXPECT_EQ(BankBytes(positions->data.get()), BufferBytes(GL_ARRAY_BUFFER, buffer));
    GLint enabled = 0;
    // The attribute constant doubles as the attribute's location in OpenGL.
    glGetVertexAttribiv(VertexArray::Position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(GL_TRUE, enabled);
    positions->Disable();
    glGetVertexAttribiv(VertexArray::Position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(GL_FALSE, enabled);

    // An empty array makes no buffer and keeps its flag.
    std::unique_ptr<VertexArray> empty(driver->CreateVertexArray(VertexArray::Normal, VertexArray::Float, 3));
    empty->Enable();
    empty->Upload();
    EXPECT_EQ(0u, GL(empty.get())->buffer);
    EXPECT_TRUE(empty->modified);
    CheckGLError();
}

TEST_F(VertexBufferTest, BonesBindAsIntegersFromOpenGL4AndNotBelow)
{
    surface->AddVertex(0, 0, 0);
    surface->SetVertexBoneIndice(0, 0, 3);
    surface->SetVertexBoneWeight(0, 0, 1);
    // The driver is not owned by this test, so the level has to be put back. The check made under
    // the lowered level is an EXPECT, which lets the test go on to the restoring line even when it
    // fails.
    int level = driver->apilevel;
    driver->apilevel = 210;
    surface->Enable();
    surface->Disable();
    // Below OpenGL 4 the bone indices are skipped entirely: they are not even uploaded.
    EXPECT_EQ(0u, GL(surface->boneindices.get())->buffer);
    driver->apilevel = level;

    surface->Enable();
    // The earlier pass left the array without a buffer, so this Enable at the real level has to
    // upload it before binding.
    ASSERT_NE(0u, GL(surface->boneindices.get())->buffer);
    GLint integer = 0;
    glGetVertexAttribiv(VertexArray::BoneIndices, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
    EXPECT_EQ(GL_TRUE, integer);
    // A normalized attribute has its integer values scaled to fractions for the shader, which
    // weights need. Positions go through unscaled.
    GLint normalized = 0;
    glGetVertexAttribiv(VertexArray::BoneWeights, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(GL_TRUE, normalized);
    glGetVertexAttribiv(VertexArray::Position, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(GL_FALSE, normalized);
    surface->Disable();
    CheckGLError();
}

TEST_F(VertexBufferTest, CopiesAreOfTheSameClassWithoutABuffer)
{
    surface->AddVertex(1, 2, 3);
    surface->AddIndice(0);
    surface->UploadArrays();
    // Set by hand so that the copy can show that it takes the flag over.
    surface->positions->dynamic = true;
    std::unique_ptr<VertexArray> copy(surface->positions->Copy());
    ASSERT_NE(nullptr, dynamic_cast<OpenGL4VertexArray*>(copy.get()));
    EXPECT_EQ(0u, GL(copy.get())->buffer);
    // With no buffer of its own, the copy must count as modified so that its first Enable uploads
    // it.
    EXPECT_TRUE(copy->modified);
    EXPECT_TRUE(copy->dynamic);
    EXPECT_EQ(driver, copy->driver);
    EXPECT_EQ(BankBytes(surface->positions->data.get()), BankBytes(copy->data.get()));
    std::unique_ptr<IndiceArray> indices(surface->indices->Copy());
    EXPECT_NE(nullptr, dynamic_cast<OpenGL4IndiceArray*>(indices.get()));
    Ref<Surface> surfacecopy = Ref<Surface>::Adopt(surface->Copy());
    EXPECT_NE(nullptr, dynamic_cast<OpenGL4Surface*>(surfacecopy.Get()));
    EXPECT_EQ(1, surfacecopy->CountIndices());

    // Unknown data types are the driver's fatal errors.
    std::unique_ptr<VertexArray> odd(driver->CreateVertexArray(VertexArray::Position, 5, 3));
    // An empty array makes no buffer, so the bank gets one vertex of bytes to bring Upload as far
    // as the data type.
    odd->data->Resize(12);
    EXPECT_ENGINE_ERROR(odd->Upload(), "Unknown vertex array variable type.");
    EXPECT_ENGINE_ERROR(odd->Copy(), "");
}
