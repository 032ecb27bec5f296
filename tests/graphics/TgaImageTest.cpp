// The screenshot file format on its own: header, pixel order, and sizes that
// cannot be had.
#include "graphics/TgaImage.h"

#include <cstring>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "support/TestSupport.h"

TEST(TgaImage, HeaderThenBlueGreenRedPixelsAsFilled)
{
    // 3 x 2 with rows of 9 bytes: packed without padding.
    TgaImage image;
    ASSERT_TRUE(image.Allocate(3, 2));
    const unsigned char rgb[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::memcpy(image.GetPixels(), rgb, sizeof(rgb));

    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    ASSERT_TRUE(image.Write(*stream));
    Bank* bytes = stream->GetBank();
    ASSERT_EQ(18 + 18, bytes->GetSize());
    const int header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(header[i], bytes->PeekByte(i)) << "header byte " << i;
    const int bgr[18] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(bgr[i], bytes->PeekByte(18 + i)) << "pixel byte " << i;
}

TEST(TgaImage, SizesBeyondMemoryAreRefusedNotFatal)
{
    TgaImage image;
    // More bytes than one block may hold.
    EXPECT_FALSE(image.Allocate(40000, 40000));
    EXPECT_EQ(nullptr, image.GetPixels());
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    EXPECT_FALSE(image.Write(*stream));
    EXPECT_EQ(0, stream->GetSize());
}
