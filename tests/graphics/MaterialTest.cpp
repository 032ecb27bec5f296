// Materials: the ".mat" file's keys, values and paths, loading through the
// cache and around textures, finding a material for a texture, user values
// and the slot checks.
#include "files/FileSystem.h"
#include "fixtures/MaterialWriter.h"
#include "fixtures/ShaderFileWriter.h"
#include "fixtures/TexWriter.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/LightModes.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"

namespace {
// Runs each test inside a working folder of its own, so the short names in the tests resolve
// there. The window provides the graphics driver that textures and shaders need while a material
// loads.
class MaterialTest : public WorkingFolderTest
{
protected:
    void SetUp() override
    {
        // The base class must set up the working folder before a test writes or loads by a
        // relative name.
        WorkingFolderTest::SetUp();
        ASSERT_NE(nullptr, window.context);
    }

    // Writes a 2 x 2 texture file.
    void WriteTexture(const std::string& name) const { folder.Write(name, WriteTex(PatternTex(1, 2, 2, false))); }
    void WriteShader(const std::string& name) const { folder.Write(name, SolidColorShaderFile(1, 1, 1)); }
    // Writes the text and loads it at once, taking over the reference that Load returns. With
    // flags 0, loads of one name share a material while it is alive, so the loops that rewrite a
    // single file pass Asset::Unmanaged.
    Ref<Material> LoadText(const std::string& name, const std::string& text, int flags = 0) const
    {
        folder.Write(name, text);
        return Ref<Material>::Adopt(Material::Load(name, flags));
    }
    // Assets report their full resolved path, so expected names go through the same resolution
    // before they are compared.
    static std::string Real(const std::string& name) { return FileSystem::RealPath(name); }
    // Turns a missing asset into text, so one string comparison covers both a wrong path and an
    // empty slot.
    static std::string PathOf(Asset* asset) { return asset != nullptr ? asset->GetPath() : "(none)"; }

    WindowContext window{32, 32};
};
}

// Loads a material that uses the whole set of keys and reads each field back through its getter or
// member. The textures and the shader are written first because the loader opens them while it
// reads the material.
TEST_F(MaterialTest, EveryKeySetsItsField)
{
    WriteTexture("Materials/diffuse.tex");
    WriteTexture("Materials/normal.tex");
    WriteShader("Materials/model.shader");
    Ref<Material> material = LoadText("Materials/every.mat", WriteMaterial(EveryKeyMaterial()));
    ASSERT_NE(nullptr, material);

    EXPECT_EQ(Real("Materials/diffuse.tex"), PathOf(material->GetTexture(0)));
    EXPECT_EQ(Real("Materials/normal.tex"), PathOf(material->GetTexture(1)));
    EXPECT_EQ(Real("Materials/model.shader"), PathOf(material->GetShader(0)));
    EXPECT_EQ(nullptr, material->GetShader(1)) << "an abstract:: shader names none";
    struct Field
    {
        const char* name;
        int value;
        int expected;
    };
    // Switches and numbers are all widened to int, so that one table can hold them and a failure
    // names the key.
    const Field fields[] = {
        {"blendmode", material->GetBlendMode(), 1},
        {"castshadows", material->GetShadowMode(), 0},
        {"cullbackfaces", material->GetBackFaceCullMode(), 0},
        {"depthtest", material->GetDepthTestMode(), 0},
        {"depthmask", material->GetDepthMaskMode(), 0},
        {"zsort", material->GetSortMode(), 1},
        {"lightingmode (hexadecimal)", material->GetLightingMode(), 1},
        {"drawmode", material->drawmode, 2},
        {"alwaysuseshader", material->alwaysuseshader, 1},
        {"decal", material->decal, 1},
        {"caulk", material->caulk, 1},
        {"texturemode (a flag, stored as 1)", material->texturemode, 1},
        {"alphamask", material->alphamask, 1},
    };
    for (const Field& field : fields) EXPECT_EQ(field.expected, field.value) << field.name;
    EXPECT_TRUE(material->GetColor(0) == Vec4(1, 0.5f, 0.25f, 1));
    EXPECT_TRUE(material->GetColor(1) == Vec4(0.2f, 0.2f, 0.2f, 1));
    // Shine is a user value with two parts, read back as x and y.
    EXPECT_EQ(0.5f, material->GetVec2("Shine").x);
    EXPECT_EQ(2.0f, material->GetVec2("Shine").y);
}

// Loads one short text per row into a new material and checks colour 0, the sort mode and, where a
// name is given, a user value. A row that should change nothing expects the defaults: white with
// alpha 1, and no sorting.
TEST_F(MaterialTest, KeysValuesAndLinesAreReadAsTheFileMeansThem)
{
    struct Case
    {
        const char* line;
        Vec4 diffuse;        // colour 0 after the line
        bool sorted;         // sort mode after the line
        const char* user;    // a user value name to read, or null
        bool stored;         // whether a value is stored under it
    };
    // In the first row "1,0,0" has three parts, so the fourth repeats the third and alpha becomes
    // 0, not the default 1. The row with five parts stores nothing, because a user value holds at
    // most four.
    const Case cases[] = {
        // The key is trimmed and lower-cased; a missing part repeats the one before.
        {"  DiFfUsE =  1,0,0  ", Vec4(1, 0, 0, 0), false, nullptr, false},
        // A line without "=" is skipped; text after a second "=" is not read.
        {"zsort", Vec4(1, 1, 1, 1), false, nullptr, false},
        {"zsort=1=0", Vec4(1, 1, 1, 1), true, nullptr, false},
        // "user:" is case-sensitive and keeps the name's case.
        {"user:MixedName=1, 2", Vec4(1, 1, 1, 1), false, "MixedName", true},
        {"User:Other=1", Vec4(1, 1, 1, 1), false, "Other", false},
        {"user:five=1,2,3,4,5", Vec4(1, 1, 1, 1), false, "five", false},
        // The last line of a key wins.
        {"diffuse=1,0,0,1\r\ndiffuse=0,1,0,1", Vec4(0, 1, 0, 1), false, nullptr, false},
    };
    for (const Case& test : cases)
    {
        // The added "\r\n" also checks that a carriage return at the end of a line does not become
        // part of the value.
        Ref<Material> material = LoadText("case.mat", std::string(test.line) + "\r\n", Asset::Unmanaged);
        ASSERT_NE(nullptr, material) << test.line;
        EXPECT_TRUE(material->GetColor(0) == test.diffuse) << test.line << ": " << material->GetColor(0).ToString();
        EXPECT_EQ(test.sorted, material->GetSortMode()) << test.line;
        // Rows without a user name end here; the lookup below would otherwise build a string from
        // a null pointer.
        if (test.user == nullptr) continue;
        // Looks into the map itself, because GetVec2 gives zeros both for a name that is absent
        // and for a value stored with another type.
        EXPECT_EQ(test.stored, material->values.count(test.user) == 1) << test.line;
        EXPECT_EQ(test.stored ? 2.0f : 0.0f, material->GetVec2(test.user).y) << test.line;
    }
}

// Loads the same material file with a different texture1 value each time. It lies in
// Materials/Stone, so a path taken from the material's folder and one taken from the working
// folder lead to different files.
TEST_F(MaterialTest, TexturePathsFollowTheFilesRules)
{
    WriteTexture("Materials/Stone/rock.tex");
    WriteTexture("Textures/plain.tex");
    WriteTexture("Textures/sub dir/quoted.tex");
    struct Case
    {
        const char* value;
        const char* loads;  // folder-relative path of the texture, or null for an empty slot
    };
    // For "abstract::rock.dds" the prefix is dropped, the name is looked up beside the material
    // and the extension becomes .tex, which gives Materials/Stone/rock.tex.
    const Case cases[] = {
        {"./rock.tex", "Materials/Stone/rock.tex"},                // the material's folder
        {"abstract::rock.dds", "Materials/Stone/rock.tex"},        // abstract:: and .dds
        {"ABSTRACT::rock.tex", nullptr},                           // the prefix is case-sensitive
        {"Textures/plain.tex", "Textures/plain.tex"},              // the working folder
        {"\"Textures\\sub dir\\quoted.tex\"", "Textures/sub dir/quoted.tex"},  // quotes and backslashes
        {"Textures/missing.tex", nullptr},                         // a failed load leaves the slot empty
        {"\"\"", nullptr},
    };
    for (const Case& test : cases)
    {
        Ref<Material> material =
            LoadText("Materials/Stone/case.mat", std::string("texture1=") + test.value + "\n", Asset::Unmanaged);
        // The material must load even in the rows where its texture does not.
        ASSERT_NE(nullptr, material) << test.value;
        EXPECT_EQ(test.loads != nullptr ? Real(test.loads) : "(none)", PathOf(material->GetTexture(1))) << test.value;
    }
}

// Checks which number after "shader" or "texture" selects a slot. A key without a number means
// slot 0, and texture slots run from 0 to 31.
TEST_F(MaterialTest, ShaderPathsAndOutOfRangeTextureKeys)
{
    WriteShader("Materials/here.shader");
    WriteShader("Shaders/there.shader");
    WriteTexture("Materials/t.tex");
    // Of the four texture keys only texture31 may take effect. 32 and -1 are out of range, and
    // "05" with its leading zero is not read as 5.
    Ref<Material> material = LoadText("Materials/paths.mat", WriteMaterial({{"shader", "./here.shader"},
                                                                            {"shader1", "\"Shaders\\there.shader\""},
                                                                            {"texture32", "./t.tex"},
                                                                            {"texture-1", "./t.tex"},
                                                                            {"texture05", "./t.tex"},
                                                                            {"texture31", "./t.tex"}}));
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(Real("Materials/here.shader"), PathOf(material->GetShader(0)));
    EXPECT_EQ(Real("Shaders/there.shader"), PathOf(material->GetShader(1)));
    EXPECT_EQ(Real("Materials/t.tex"), PathOf(material->GetTexture(31)));
    // Going through all the lower slots also shows that no refused key was wrapped or clamped into
    // a valid one.
    for (int slot = 0; slot < 31; ++slot) EXPECT_EQ(nullptr, material->GetTexture(slot)) << slot;
    // A bad slot in a file is passed over without failing the load, but the same slot passed to a
    // method raises an engine error.
    EXPECT_ENGINE_ERROR(material->GetTexture(32), "Texture index out of range.");
    EXPECT_ENGINE_ERROR(material->SetTexture(nullptr, -1), "Texture index out of range.");
}

// Follows one material through a failed load, sharing, reloading and deletion, comparing the
// printed lines exactly. In the loading line the three dots stand before the closing quote.
TEST_F(MaterialTest, LoadingLinesCacheAndTextureMaterials)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    {
        PrintCapture capture;
        EXPECT_EQ(nullptr, Material::Load("none.mat"));
        EXPECT_EQ((std::vector<std::string>{"Loading material \"" + Real("none.mat") + "...\"",
                                            "Error: Failed to load material \"" + Real("none.mat") + "\"."}),
                  capture.Lines());
    }

    Ref<Material> first = LoadText("Mixed.mat", "zsort=1\n");
    // Differs from the first name only in case. The cache key is the lower-cased full path, so
    // both names lead to the same material.
    Ref<Material> second = Ref<Material>::Adopt(Material::Load("mixed.MAT"));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first.Get(), second.Get());
    // One reference each for first and second: the driver's cache finds the material without
    // holding a reference of its own.
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_EQ(first.Get(), driver->FindAsset(String::Lower(Real("Mixed.mat"))));

    // Reloading keeps what a script set and the file leaves alone.
    first->SetSortMode(false);
    first->SetBackFaceCullMode(false);
    // The new text has no zsort or cullbackfaces line, so Reload can change only the diffuse
    // colour.
    folder.Write("Mixed.mat", "diffuse=0,0,1,1\n");
    ASSERT_TRUE(first->Reload(0));
    EXPECT_FALSE(first->GetBackFaceCullMode());
    EXPECT_TRUE(first->GetColor(0) == Vec4(0, 0, 1, 1));

    // A texture file gives a new material without a path every time.
    WriteTexture("plain.tex");
    // Both materials are held at the same time, so different pointers prove that they are separate
    // objects.
    Ref<Material> a = Ref<Material>::Adopt(Material::Load("plain.tex"));
    Ref<Material> b = Ref<Material>::Adopt(Material::Load("plain.tex"));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ("", a->GetPath());
    EXPECT_EQ(Real("plain.tex"), PathOf(a->GetTexture(0)));

    PrintCapture capture;
    // This only lowers the count from 2 to 1. The deletion line appears when second lets go, and a
    // and b are still held, so exactly one line is expected.
    first = nullptr;
    second = nullptr;
    EXPECT_EQ((std::vector<std::string>{"Deleting material \"" + Real("Mixed.mat") + "\""}), capture.Lines());
}

// Feeds the loader broken or oversized text. Each file must still give a material, and in all but
// the junk a good zsort line must be read in spite of what surrounds it.
TEST_F(MaterialTest, DamagedFilesLoadWhatTheyCan)
{
    std::string junk;
    // 131 is odd, so each run of 256 steps yields every byte value once, in mixed order: 0, 131, 6
    // and so on. The 4096 bytes hold 16 such runs.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131) & 0xff);
    // The length 24 is needed because the text contains a null byte after "zsort=1"; without it
    // the string would end there, after 7 characters. It must be counted again if the text
    // changes.
    const std::string files[] = {
        junk,
        std::string("zsort=1\0diffuse=0,0,0,0\n", 24),
        std::string(1 << 20, '=') + "\nzsort=1\n",
        "diffuse=" + std::string(100000, ',') + "\nzsort=1\n",
        "user:" + std::string(50000, 'x') + "=1\nzsort=1\n",
        "\r\r\n\n==\n=\n zsort = 1 \n",
    };
    for (const std::string& file : files)
    {
        Ref<Material> material = LoadText("damaged.mat", file, Asset::Unmanaged);
        ASSERT_NE(nullptr, material);
        // What the junk happens to set is left open; only the load itself is checked.
        if (file != junk)
        {
            EXPECT_TRUE(material->GetSortMode()) << file.substr(0, 20);
        }
    }
}

// The search goes by the texture's name alone: no texture file is written here. It tries the full
// name beside the texture, then the full name in the working folder, then the name beside the
// texture with a known suffix removed.
TEST_F(MaterialTest, FindForTextureTriesThreePlaces)
{
    folder.Write("Models/brick_diffuse.mat", "zsort=1\n");
    folder.Write("wall_normal.mat", "blendmode=2\n");
    folder.Write("Models/stone.mat", "blendmode=3\n");
    folder.Write("Models/plank.mat", "blendmode=4\n");
    struct Case
    {
        const char* texture;
        const char* found;  // the material's folder-relative path, or null
    };
    // "stonediffuse" loses "diffuse" and finds stone.mat, so the underscore is optional.
    // "plank_bump_normal" becomes "plank_bump", for which no file exists, and is not shortened
    // again. "Elsewhere/plank" finds nothing because plank.mat lies in Models, neither beside the
    // texture nor in the working folder.
    const Case cases[] = {
        {"Models/brick_diffuse.tex", "Models/brick_diffuse.mat"},  // beside it, full name
        {"Models/wall_normal.tex", "wall_normal.mat"},             // the working folder, full name
        {"Models/stone_diffuse.tex", "Models/stone.mat"},          // beside it, suffix removed
        {"Models/stonediffuse.tex", "Models/stone.mat"},
        {"Models/stone_Diffuse.tex", nullptr},                     // suffixes are case-sensitive
        {"Models/plank_norm.tex", "Models/plank.mat"},
        {"Models/plank_bump_normal.tex", nullptr},                 // one suffix only
        {"Models/plank.tex", "Models/plank.mat"},
        {"Elsewhere/plank.tex", nullptr},
    };
    for (const Case& test : cases)
    {
        Ref<Material> material = Ref<Material>::Adopt(Material::FindForTexture(test.texture));
        EXPECT_EQ(test.found != nullptr ? Real(test.found) : "(none)", PathOf(material)) << test.texture;
    }
}

// LightModes::Dynamic is a variable that scripts may change, so Create must read it at the time of
// the call.
TEST(MaterialValuesTest, NewMaterialsTakeTheLightingModeScriptsSet)
{
    int dynamic = LightModes::Dynamic;
    LightModes::Dynamic = 8;
    Ref<Material> material = Ref<Material>::Adopt(Material::Create());
    // Put back before the first assertion, so that a failure cannot leave 8 behind for later
    // tests.
    LightModes::Dynamic = dynamic;
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(8, material->GetLightingMode());
}

// Covers what a material does without any file: its defaults, typed user values, the index checks
// on colours and shaders, and the references it holds.
TEST(MaterialValuesTest, UserValuesSlotsAndDefaults)
{
    Ref<Material> material = Ref<Material>::Adopt(Material::Create());
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(LightModes::Dynamic, material->GetLightingMode());
    EXPECT_TRUE(material->GetColor(0) == Vec4(1, 1, 1, 1));
    EXPECT_TRUE(material->GetColor(1) == Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(-1, material->drawmode);

    material->SetVec2("v", 1, 2);
    // A value is read only as the type it was stored with; any other getter returns zeros, or a
    // default matrix. Setting the name again as a float replaces the pair, so GetVec2 then gives
    // 0.
    EXPECT_EQ(0, material->GetFloat("v"));
    EXPECT_TRUE(material->GetVec3("v") == Vec3(0, 0, 0));
    EXPECT_TRUE(material->GetMat4("v") == Mat4());
    material->SetFloat("v", 3);
    EXPECT_EQ(3, material->GetFloat("v"));
    EXPECT_EQ(0.0f, material->GetVec2("v").x);
    material->SetVec4("w", Vec4(1, 2, 3, 4));
    EXPECT_TRUE(material->GetVec4("w") == Vec4(1, 2, 3, 4));

    // Colour and shader indices outside 0-2 are refused.
    material->SetColor(0.5f, 0.5f, 0.5f, 1, 3);
    material->SetColor(Vec4(0.5f, 0.5f, 0.5f, 1), -1);
    EXPECT_TRUE(material->GetColor(3) == Vec4(0, 0, 0, 0));
    // None of the three valid slots may hold the refused colour, so a bad index was not moved to a
    // neighbouring slot.
    for (int index = 0; index < 3; ++index) EXPECT_FALSE(material->GetColor(index) == Vec4(0.5f, 0.5f, 0.5f, 1));
    material->SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    // Without an alpha argument the old alpha stays: 0.4 from the line before, not 1.
    material->SetColor(1, 1, 1);
    EXPECT_TRUE(material->GetColor(0) == Vec4(1, 1, 1, 0.4f));
    Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Create());
    material->SetShader(shader, 3);
    EXPECT_EQ(nullptr, material->GetShader(3));
    EXPECT_EQ(nullptr, material->GetShader(-1));
    material->SetShader(shader, 2);
    EXPECT_EQ(shader.Get(), material->GetShader(2));
    // One reference is the test's and one belongs to slot 2. A third would mean that the refused
    // call with index 3 had kept one too.
    EXPECT_EQ(2, shader->GetRefCount());
    material->Reset();
    // Reset empties the slots and gives back the material's reference, leaving only the test's
    // own.
    EXPECT_EQ(1, shader->GetRefCount());
}
