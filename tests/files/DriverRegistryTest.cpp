// The one way every driver family holds its current driver and makes its
// default, checked for each family with the family's test driver.
#include "files/DriverRegistry.h"

#include <type_traits>

#include "core/Ref.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestNetworkDriver.h"
#include "support/TestPhysicsDriver.h"
#include "support/TestSoundDriver.h"
#include "support/TestSupport.h"

namespace {
template <class FamilyType, class DriverType>
struct FamilyCase
{
    using Family = FamilyType;
    using Made = DriverType;  // the test's default implementation
};

// Starts with no driver current and the test driver registered as the
// family's default; puts the process's driver and default back afterwards.
template <class Case>
class DriverFamilyTest : public testing::Test
{
protected:
    using Family = typename Case::Family;
    using Made = typename Case::Made;
    using Registry = DriverRegistry<Family>;

    DriverFamilyTest() : saveddefault(Registry::GetDefault()), savedcurrent(Family::SetCurrent(nullptr))
    {
        Registry::template SetDefault<Made>();
    }
    ~DriverFamilyTest() override
    {
        Family::SetCurrent(savedcurrent);
        Registry::SetDefault(saveddefault);
    }

    typename Registry::Factory saveddefault;
    Family* savedcurrent;
};

using Families = testing::Types<FamilyCase<GraphicsDriver, CpuGraphicsDriver>,
                                FamilyCase<NetworkDriver, TestNetworkDriver>,
                                FamilyCase<PhysicsDriver, TestPhysicsDriver>, FamilyCase<SoundDriver, TestSoundDriver>>;
TYPED_TEST_SUITE(DriverFamilyTest, Families);

// A graphics driver whose start fails, as on hardware without OpenGL 4.
class FailingGraphicsDriver : public CpuGraphicsDriver
{
public:
    ~FailingGraphicsDriver() override { ++destroyed; }
    bool Initialize() override { return false; }
    static int destroyed;
};
int FailingGraphicsDriver::destroyed = 0;

const char* const GraphicsFailure = "Failed to initialize graphics.  Your graphics hardware may not be supported.";
}

TYPED_TEST(DriverFamilyTest, GetCurrentMakesTheDefaultOnFirstUseAndKeepsIt)
{
    using Family = typename TestFixture::Family;
    Family* made = Family::GetCurrent();
    ASSERT_NE(nullptr, dynamic_cast<typename TestFixture::Made*>(made));
    EXPECT_EQ(made, Family::GetCurrent());
    // Destroying the current driver leaves none, so the next request makes a new one.
    made->Release();
    EXPECT_EQ(nullptr, TestFixture::Registry::Current());
}

TYPED_TEST(DriverFamilyTest, WithNoDefaultRegisteredThereIsNoDriver)
{
    using Family = typename TestFixture::Family;
    TestFixture::Registry::SetDefault(nullptr);
    // Graphics cannot run without a driver: the program stops with the message players know.
    if constexpr (std::is_same_v<Family, GraphicsDriver>)
        EXPECT_ENGINE_ERROR(Family::GetCurrent(), GraphicsFailure);
    else
        EXPECT_EQ(nullptr, Family::GetCurrent());
    EXPECT_EQ(nullptr, TestFixture::Registry::Current());
}

TYPED_TEST(DriverFamilyTest, OnlySetCurrentMakesCurrentAndItReturnsThePreviousDriver)
{
    using Family = typename TestFixture::Family;
    using Made = typename TestFixture::Made;
    Ref<Made> first = Ref<Made>::Adopt(new Made);
    Ref<Made> second = Ref<Made>::Adopt(new Made);
    EXPECT_EQ(nullptr, TestFixture::Registry::Current());

    EXPECT_EQ(nullptr, Family::SetCurrent(first));
    EXPECT_EQ(first.Get(), Family::SetCurrent(second));
    EXPECT_EQ(second.Get(), Family::GetCurrent());
    first = nullptr;  // not current: destroying it changes nothing
    EXPECT_EQ(second.Get(), Family::GetCurrent());
    EXPECT_EQ(second.Get(), Family::SetCurrent(nullptr));
}

TYPED_TEST(DriverFamilyTest, ScopedCurrentPutsThePreviousDriverBack)
{
    using Family = typename TestFixture::Family;
    using Made = typename TestFixture::Made;
    Ref<Made> outer = Ref<Made>::Adopt(new Made);
    Family::SetCurrent(outer);
    {
        ScopedCurrent<Made> scope;
        EXPECT_EQ(scope.driver, Family::GetCurrent());
        {
            ScopedCurrent<Family> shared(outer);
            EXPECT_EQ(outer.Get(), Family::GetCurrent());
        }
        EXPECT_EQ(scope.driver, Family::GetCurrent());
    }
    EXPECT_EQ(outer.Get(), Family::GetCurrent());
    // The shared driver kept its creator's reference: only the outer Ref holds it now.
    EXPECT_EQ(1, outer->GetRefCount());
    Family::SetCurrent(nullptr);
}

TEST(GraphicsDriverFamily, ADefaultThatCannotStartIsDestroyedAndStopsTheProgram)
{
    DriverRegistry<GraphicsDriver>::Factory saveddefault = DriverRegistry<GraphicsDriver>::GetDefault();
    GraphicsDriver* savedcurrent = GraphicsDriver::SetCurrent(nullptr);
    DriverRegistry<GraphicsDriver>::SetDefault<FailingGraphicsDriver>();
    FailingGraphicsDriver::destroyed = 0;

    EXPECT_ENGINE_ERROR(GraphicsDriver::GetCurrent(), GraphicsFailure);
    EXPECT_EQ(1, FailingGraphicsDriver::destroyed);
    EXPECT_EQ(nullptr, DriverRegistry<GraphicsDriver>::Current());

    GraphicsDriver::SetCurrent(savedcurrent);
    DriverRegistry<GraphicsDriver>::SetDefault(saveddefault);
}
