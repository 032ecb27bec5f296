/*
 * Checks how Ref counts references, using objects that raise a shared deaths counter when they are
 * destroyed. Each step compares the live count with the number of deaths, so both a leak and an
 * early delete show up. The last test covers the non-fatal Debug calls, whose printed lines are
 * captured and whose results are false or null.
 */
#include "core/Ref.h"

#include "core/Debug.h"
#include "core/Object.h"
#include "support/CountsDestruction.h"
#include "support/TestSupport.h"

namespace {
using Counted = CountsDestruction<Object>;
}

TEST(Ref, AdoptTakesTheCreatorsReferenceAndSharingAddsOne)
{
    int deaths = 0;
    {
        Ref<Counted> owner = Ref<Counted>::Adopt(new Counted(&deaths));
        EXPECT_EQ(1, owner->GetRefCount());
        {
            // Building from a raw pointer adds a reference, whereas Adopt takes over the one that
            // comes with new: owner, shared and copy make 3.
            Ref<Counted> shared(owner.Get());
            Ref<Counted> copy = shared;
            EXPECT_EQ(3, owner->GetRefCount());
        }
        EXPECT_EQ(1, owner->GetRefCount());
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);
}

TEST(Ref, ResetMoveAndDetachKeepTheCountRight)
{
    int deaths = 0;
    Counted* first = new Counted(&deaths);
    Ref<Counted> ref = Ref<Counted>::Adopt(first);

    ref.Reset(ref.Get());  // resetting to the object held keeps it alive
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(1, first->GetRefCount());

    Ref<Counted> moved = std::move(ref);
    EXPECT_EQ(nullptr, ref.Get());
    EXPECT_EQ(1, first->GetRefCount());

    Ref<Counted> other = Ref<Counted>::Adopt(new Counted(&deaths));
    other = moved;  // the old object goes, the shared one gains a reference
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(2, first->GetRefCount());

    // Detach empties other without lowering the count, so held now carries a reference that must
    // be released by hand. Release brings 2 down to 1, and clearing moved ends the first object,
    // the second death.
    Counted* held = other.Detach();
    EXPECT_EQ(nullptr, other.Get());
    EXPECT_EQ(2, held->GetRefCount());
    held->Release();
    moved = nullptr;
    EXPECT_EQ(2, deaths);

    {
        Ref<Object> base(Ref<Counted>::Adopt(new Counted(&deaths)));  // converts to a base class
        EXPECT_EQ(1, base->GetRefCount());
    }
    EXPECT_EQ(3, deaths);
}

TEST(Debug, RecoverableErrorsPrintTheirPrefixAndRefuse)
{
    PrintCapture capture;
    bool refused = Debug::Warning("Index out of range.");
    Object* none = Debug::Failure("Failed to load thing \"a\".");
    EXPECT_FALSE(refused);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ((std::vector<std::string>{"Warning: Index out of range.", "Error: Failed to load thing \"a\"."}),
              capture.Lines());
}
