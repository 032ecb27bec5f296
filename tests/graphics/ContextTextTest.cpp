// A context's text: the driver's current font with its reference, the
// default font and where it is looked for, shadowed text and the statistics
// overlay, whose lines a recording font catches.
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/String.h"
#include "core/System.h"
#include "core/Time.h"
#include "files/FileSystem.h"
#include "files/Package.h"
#include "fixtures/TrueTypeWriter.h"
#include "fixtures/ZipWriter.h"
#include "graphics/Font.h"
#include "graphics/GraphicsTestSupport.h"
#include "scene/World.h"
#include "scripting/Interpreter.h"
#include "support/CpuGraphicsDriver.h"

namespace {
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One text a font was asked to draw, with the draw colour of the moment.
struct DrawnText
{
    std::string text;
    float x, y, kerning;
    Vec4 color;
};

// A font of no file that records what it is asked to draw.
class RecordingFont : public Font
{
public:
    explicit RecordingFont(GraphicsDriver* driver) : Font(driver, 10, Font::Smooth, Font::English) {}

    void DrawText(const std::string& text, float x, float y, float kerning) override
    {
        drawn.push_back({text, x, y, kerning, GraphicsDriver::GetCurrent()->drawcolor});
    }

    std::vector<DrawnText> drawn;
};

class ContextTextTest : public WorkingFolderTest
{
protected:
    void SetUp() override
    {
        WorkingFolderTest::SetUp();
        window = std::make_unique<WindowContext>(32, 32);
        ASSERT_NE(nullptr, window->context);
        driver = GraphicsDriver::GetCurrent();
        driver->ReleaseTextures();  // no font of an earlier test stays current
        context = window->context;
    }
    void TearDown() override
    {
        driver->ReleaseTextures();
        driver->SetColor(1, 1, 1, 1);
        driver->SetBlendMode(GraphicsDriver::Solid);
        window.reset();
        WorkingFolderTest::TearDown();
    }

    // The lines a statistics overlay drew, as (text, x, y), shadows and all.
    static std::vector<std::string> Lines(const RecordingFont& font)
    {
        std::vector<std::string> lines;
        for (const DrawnText& drawn : font.drawn)
            lines.push_back(drawn.text + " @" + String::FromDouble(drawn.x) + "," + String::FromDouble(drawn.y));
        return lines;
    }

    std::unique_ptr<WindowContext> window;
    Context* context = nullptr;
    GraphicsDriver* driver = nullptr;
};

bool SameColor(const Vec4& expected, const Vec4& actual)
{
    return expected.x == actual.x && expected.y == actual.y && expected.z == actual.z && expected.w == actual.w;
}
}

TEST_F(ContextTextTest, TheDriverHoldsOneReferenceToTheCurrentFont)
{
    Ref<RecordingFont> first = Ref<RecordingFont>::Adopt(new RecordingFont(driver));
    Ref<RecordingFont> second = Ref<RecordingFont>::Adopt(new RecordingFont(driver));
    context->SetFont(first);
    EXPECT_EQ(first.Get(), context->GetFont());
    EXPECT_EQ(2, first->GetRefCount());
    context->SetFont(first);  // the current font again changes nothing
    EXPECT_EQ(2, first->GetRefCount());
    context->SetFont(second);
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(2, second->GetRefCount());

    // Text goes to the current font with kerning 1 unless told otherwise.
    context->DrawText("one", 3, 4);
    context->DrawText("two", 5, 6, 2.5f);
    ASSERT_EQ(2u, second->drawn.size());
    EXPECT_EQ("one", second->drawn[0].text);
    EXPECT_EQ(3, second->drawn[0].x);
    EXPECT_EQ(4, second->drawn[0].y);
    EXPECT_EQ(1, second->drawn[0].kerning);
    EXPECT_EQ(2.5f, second->drawn[1].kerning);
    EXPECT_TRUE(first->drawn.empty());

    // A font of another driver leaves none current.
    CpuGraphicsDriver other;
    Ref<RecordingFont> foreign = Ref<RecordingFont>::Adopt(new RecordingFont(&other));
    context->SetFont(foreign);
    EXPECT_EQ(nullptr, driver->font.Get());
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(1, foreign->GetRefCount());

    // Releasing the driver's shared resources lets the font go.
    context->SetFont(first);
    driver->ReleaseTextures();
    EXPECT_EQ(nullptr, driver->font.Get());
    EXPECT_EQ(1, first->GetRefCount());

    EXPECT_ENGINE_ERROR(context->SetFont(nullptr), "Assert failed.");
}

TEST_F(ContextTextTest, TheDefaultFontIsArialFromTheFontsFolderElseDejaVuSans)
{
    // This system's fonts folder has no Arial: DejaVu Sans at 10 points, smooth.
    ASSERT_EQ("", Font::FindFontFile("Arial.ttf")) << "the tests expect a system without Arial";
    {
        PrintCapture capture;
        context->DrawText("x", 0, 0);
        Font* dejavu = driver->font;
        ASSERT_NE(nullptr, dejavu);
        EXPECT_EQ(std::string(DejaVuSans) + "|10|1|0", dejavu->GetPath());
        EXPECT_EQ(1, dejavu->GetRefCount());  // the driver's
        EXPECT_EQ(dejavu, context->GetFont());
        EXPECT_EQ("Loading font \"" + std::string(DejaVuSans) + "\" (10, 1, 0)...", capture.Lines().at(0));
        driver->ReleaseTextures();
    }

    // The game's own Arial comes first, from its folder or from a package.
    TestFont boxes = BoxFont("Mab");
    folder.Write("Fonts/Arial.ttf", WriteTrueType(boxes));
    ASSERT_NE(nullptr, context->GetFont());
    EXPECT_EQ(FileSystem::RealPath("Fonts/Arial.ttf") + "|10|1|0", context->GetFont()->GetPath());
    driver->ReleaseTextures();
    ASSERT_TRUE(FileSystem::DeleteDir("Fonts", true));
    ASSERT_TRUE(WriteZip(folder / "Fonts.zip", {ZipEntry("Arial.ttf", WriteTrueType(boxes))}));
    {
        std::unique_ptr<Package> package(Package::Load("Fonts.zip"));
        ASSERT_NE(nullptr, package);
        ASSERT_NE(nullptr, context->GetFont());
        EXPECT_EQ(FileSystem::RealPath("Fonts/Arial.ttf") + "|10|1|0", context->GetFont()->GetPath());
        EXPECT_EQ(3u, context->GetFont()->glyphs.size());
        driver->ReleaseTextures();
    }

    // An Arial that is no font is reported, and DejaVu Sans stands in.
    folder.Write("Fonts/Arial.ttf", "not a font");
    std::string arial = FileSystem::RealPath("Fonts/Arial.ttf");
    PrintCapture capture;
    ASSERT_NE(nullptr, context->GetFont());
    EXPECT_EQ(std::string(DejaVuSans) + "|10|1|0", context->GetFont()->GetPath());
    EXPECT_EQ(std::vector<std::string>({"Loading font \"" + arial + "\" (10, 1, 0)...", "Error: Failed to load font.",
                                        "Error: Failed to load font \"" + arial + "\"",
                                        "Loading font \"" + std::string(DejaVuSans) + "\" (10, 1, 0)..."}),
              capture.Lines());
}

TEST_F(ContextTextTest, ShadowedTextIsWhiteOverBlackOnePixelDownAndRight)
{
    Ref<RecordingFont> font = Ref<RecordingFont>::Adopt(new RecordingFont(driver));
    context->SetFont(font);
    context->SetColor(0.2f, 0.4f, 0.6f, 0.5f);
    context->DrawShadowedText("shade", 10, 20.5f);
    ASSERT_EQ(2u, font->drawn.size());
    EXPECT_EQ(11, font->drawn[0].x);
    EXPECT_EQ(21.5f, font->drawn[0].y);
    EXPECT_TRUE(SameColor(Vec4(0, 0, 0, 1), font->drawn[0].color));
    EXPECT_EQ(10, font->drawn[1].x);
    EXPECT_EQ(20.5f, font->drawn[1].y);
    EXPECT_TRUE(SameColor(Vec4(1, 1, 1, 1), font->drawn[1].color));
    for (const DrawnText& drawn : font->drawn)
    {
        EXPECT_EQ("shade", drawn.text);
        EXPECT_EQ(1, drawn.kerning);
    }
    EXPECT_TRUE(SameColor(Vec4(1, 1, 1, 1), context->GetColor()));
}

TEST_F(ContextTextTest, StatisticsAreShadowedLinesEighteenPixelsApart)
{
    Ref<RecordingFont> font = Ref<RecordingFont>::Adopt(new RecordingFont(driver));
    context->SetFont(font);

    // Without a world nothing is drawn, but blending becomes Alpha.
    ASSERT_EQ(nullptr, World::GetCurrent());
    context->DrawStats(10, 10.7f);
    EXPECT_TRUE(font->drawn.empty());
    EXPECT_EQ(GraphicsDriver::Alpha, context->GetBlendMode());

    World* world = World::Create();
    world->polygons = 1200;
    world->shadowpolygons = 340;
    world->lightsdrawn = 3;
    world->shadowsrendered = 2;
    world->batches = 17;
    world->drawcalls = 25;
    world->rendertime = 7;
    world->updatetime = 4;
    std::string fps = "FPS: " + String::FromDouble(Time::UPS(60));
    context->SetBlendMode(GraphicsDriver::Solid);
    context->SetColor(1, 0, 0, 1);
    context->DrawStats(10, 10.7f);
    EXPECT_EQ(std::vector<std::string>({fps + " @11,11", fps + " @10,10",
                                        "1200 polygons @11,29", "1200 polygons @10,28",
                                        "340 shadow polygons @11,47", "340 shadow polygons @10,46",
                                        "3 lights drawn @11,65", "3 lights drawn @10,64",
                                        "2 shadows rendered @11,83", "2 shadows rendered @10,82"}),
              Lines(*font));
    EXPECT_EQ(GraphicsDriver::Alpha, context->GetBlendMode());
    EXPECT_TRUE(SameColor(Vec4(1, 1, 1, 1), context->GetColor()));

    // Extended: six more lines, down to y = 190; the memory lines split the
    // program's memory from the scripts'.
    font->drawn.clear();
    context->DrawStats(-2.5f, -3.9f, true);
    std::vector<std::string> lines = Lines(*font);
    ASSERT_EQ(22u, lines.size());
    EXPECT_EQ(fps + " @-2.5,-3", lines[1]);
    EXPECT_EQ("17 batches @-2.5,87", lines[11]);
    EXPECT_EQ("25 draw calls @-2.5,105", lines[13]);
    EXPECT_EQ("Render time: 7 @-2.5,123", lines[15]);
    EXPECT_EQ("Update time: 4 @-2.5,141", lines[17]);
    EXPECT_EQ(0u, lines[19].rfind("Memory usage: ", 0)) << lines[19];
    EXPECT_EQ("Script memory usage: " + String::FromLong(Interpreter::GetMemoryUsage()) + " @-2.5,177", lines[21]);
    long memory = std::stol(String::Split(lines[19].substr(14), " ")[0]);
    EXPECT_NEAR(System::GetMemoryUsage() - Interpreter::GetMemoryUsage(), memory, 1 << 20);
    world->Release();
}
