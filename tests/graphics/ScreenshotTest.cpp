// Screenshots: numbered uncompressed 24-bit TGA files in the application's folder.
#include <cstdlib>

#include "core/System.h"
#include "graphics/GraphicsTestSupport.h"

namespace {
// The files have neither an identification text nor a colour table, so the pixels start directly
// after these 18 bytes.
const int TgaHeaderSize = 18;

// Sends the numbered screenshots into a temporary folder by changing the application name and the
// data folder for the length of a test. Each test makes its own windows, so it decides their sizes
// and which one is current.
class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application data folder follows XDG_DATA_HOME: keep the files inside the test.
        savedname = System::GetApplicationName();
        System::SetApplicationName("Game");
        setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
        folder = home.Path() + "/Game/Screenshots";
        GraphicsDriver::GetCurrent();
    }
    // Runs even when a test stops at a fatal assertion, so a changed name or scissor rectangle
    // does not reach later tests.
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        System::SetApplicationName(savedname);
        // The driver outlives the test. A zero rectangle lifts the scissor, as the first test also
        // does after drawing its band.
        GraphicsDriver::GetCurrent()->SetScissor(0, 0, 0, 0);
    }

    TempDir home;
    std::string folder;
    std::string savedname;
};

// Where char is signed, a stored 255 would read as -1; the cast keeps it in 0 to 255. A wrong
// offset throws from at() instead of reading past the end.
int Byte(const std::string& bytes, size_t offset)
{
    return static_cast<unsigned char>(bytes.at(offset));
}
}

// Draws an orange picture with a blue band at the top, then checks the file byte by byte. The two
// colours show the order of the rows, and their unequal channels the order of the bytes.
TEST_F(ScreenshotTest, HeaderAndPixelsBottomRowFirstInBlueGreenRed)
{
    // An odd width: rows of 903 bytes, packed without padding.
    WindowContext target(301, 260);
    ASSERT_NE(nullptr, target.context);
    target.context->SetColor(1.0f, 0.5f, 0.25f, 1.0f);
    target.context->Clear(Buffer::Color);
    // A blue band along the top ten rows.
    GraphicsDriver::GetCurrent()->SetScissor(0, 0, 301, 10);
    target.context->SetColor(0, 0, 1, 1);
    target.context->Clear(Buffer::Color);
    GraphicsDriver::GetCurrent()->SetScissor(0, 0, 0, 0);

    PrintCapture capture;
    ASSERT_TRUE(target.context->Screenshot());
    std::string path = folder + "/screenshot1.tga";
    // Fatal, because the next two lines index into the list.
    ASSERT_EQ(2u, capture.Lines().size());
    EXPECT_EQ("Writing screenshot \"" + path + "\"...", capture.Lines()[0]);
    EXPECT_EQ("Saved screenshot \"" + path + "\".", capture.Lines()[1]);
    target.context->Sync(false);

    std::string bytes = ReadWholeFile(path);
    ASSERT_EQ(static_cast<size_t>(TgaHeaderSize + 301 * 260 * 3), bytes.size());
    // Sizes are stored low byte first: 0x2D, 0x01 is 0x012D = 301 and 0x04, 0x01 is 0x0104 = 260.
    // The final 0 puts the first row at the bottom.
    const int header[TgaHeaderSize] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2D, 0x01, 0x04, 0x01, 24, 0};
    for (int i = 0; i < TgaHeaderSize; ++i) EXPECT_EQ(header[i], Byte(bytes, i)) << "header byte " << i;

    // The first stored row is the bottom one: the orange background.
    EXPECT_NEAR(64, Byte(bytes, TgaHeaderSize + 0), 1);
    // 0.5 x 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(128, Byte(bytes, TgaHeaderSize + 1), 1);
    EXPECT_NEAR(255, Byte(bytes, TgaHeaderSize + 2), 1);
    // The last stored row is the top one: blue.
    size_t toprow = TgaHeaderSize + static_cast<size_t>(259) * 301 * 3;
    // Checks the first and the last pixel of the row; a padded or shifted row would show at one of
    // them.
    for (size_t pixel : {toprow, toprow + 300 * 3})
    {
        EXPECT_EQ(255, Byte(bytes, pixel + 0));
        EXPECT_EQ(0, Byte(bytes, pixel + 1));
        EXPECT_EQ(0, Byte(bytes, pixel + 2));
    }
    // The row below the band, at its right end.
    size_t below = TgaHeaderSize + static_cast<size_t>(249) * 301 * 3 + 300 * 3;
    // Rows count from the bottom, so the ten blue rows are 250 to 259 and row 249 is the first
    // below them. Red tells the two apart: 255 here, 0 in the band.
    EXPECT_NEAR(64, Byte(bytes, below + 0), 1);
    EXPECT_NEAR(255, Byte(bytes, below + 2), 1);
}

TEST_F(ScreenshotTest, TheFirstFreeNumberWins)
{
    WindowContext target(8, 8);
    ASSERT_NE(nullptr, target.context);
    target.context->Clear(Buffer::Color);
    ASSERT_TRUE(target.context->Screenshot());
    ASSERT_TRUE(target.context->Screenshot(""));
    ASSERT_TRUE(target.context->Screenshot());
    for (const char* name : {"screenshot1.tga", "screenshot2.tga", "screenshot3.tga"})
        EXPECT_EQ(static_cast<size_t>(TgaHeaderSize + 8 * 8 * 3), ReadWholeFile(folder + "/" + name).size()) << name;
    // Opens a gap below two existing files. The next screenshot must fill number 1 and not go on
    // to 4, so the search starts from 1 each time.
    std::remove((folder + "/screenshot1.tga").c_str());
    ASSERT_TRUE(target.context->Screenshot());
    EXPECT_TRUE(home.Exists("Game/Screenshots/screenshot1.tga"));
    EXPECT_FALSE(home.Exists("Game/Screenshots/screenshot4.tga"));
}

TEST_F(ScreenshotTest, AGivenPathIsUsedAsItIsAndFailuresAreReported)
{
    WindowContext target(8, 8);
    ASSERT_NE(nullptr, target.context);
    target.context->Clear(Buffer::Color);
    std::string path = home.Path() + "/shot.tga";
    ASSERT_TRUE(target.context->Screenshot(path));
    EXPECT_EQ(static_cast<size_t>(TgaHeaderSize + 8 * 8 * 3), ReadWholeFile(path).size());
    // A given path must not create the default folder as a side effect.
    EXPECT_FALSE(home.Exists("Game/Screenshots"));

    PrintCapture capture;
    std::string missing = home.Path() + "/no/such/folder/shot.tga";
    EXPECT_FALSE(target.context->Screenshot(missing));
    // Calling back() on an empty list is undefined, so this check has to stop the test.
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ("Failed to write screenshot \"" + missing + "\".", capture.Lines().back());
}

// The second window becomes current when it is made, and clearing the first leaves it so.
// Screenshot does switch to the first and stays there. The green pixel proves that the picture
// came from the first window.
TEST_F(ScreenshotTest, ScreenshotOfAContextThatIsNotCurrentMakesItCurrent)
{
    WindowContext first(8, 8);
    WindowContext second(8, 8);
    ASSERT_NE(nullptr, first.context);
    first.context->SetColor(0, 1, 0, 1);
    first.context->Clear(Buffer::Color);
    EXPECT_EQ(second.context, Buffer::GetCurrent());
    ASSERT_TRUE(first.context->Screenshot());
    EXPECT_EQ(first.context, Buffer::GetCurrent());
    std::string bytes = ReadWholeFile(folder + "/screenshot1.tga");
    // The size must exceed 20, so that the three bytes of the first pixel, at offsets 18 to 20,
    // exist.
    ASSERT_GT(bytes.size(), static_cast<size_t>(TgaHeaderSize + 2));
    EXPECT_EQ(0, Byte(bytes, TgaHeaderSize));
    EXPECT_EQ(255, Byte(bytes, TgaHeaderSize + 1));
}
