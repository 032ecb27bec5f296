/*
 * Checks that a Watch follows an Object without owning it: it reads null once the object is
 * destroyed, however watches were copied, reassigned or removed before.
 */
#include "core/Watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(Watch, TurnsNullWhenItsObjectIsDestroyedAndHoldsNoReference)
{
    Object* object = new Object;
    Watch<Object> first(object);
    Watch<Object> second = first;
    Watch<Object> third;
    third = object;
    EXPECT_EQ(object, first);
    // Three watches are set by now, yet the count is still the creator's 1, so the single Release
    // below destroys the object.
    EXPECT_EQ(1, object->GetRefCount());
    object->Release();
    for (const Watch<Object>* watch : {&first, &second, &third}) EXPECT_EQ(nullptr, watch->Get());
}

TEST(Watch, WatchesThatGoFirstLeaveTheOthersWatching)
{
    Object* object = new Object;
    auto early = std::make_unique<Watch<Object>>(object);
    std::vector<Watch<Object>> many(5, Watch<Object>(object));
    Watch<Object> late(object);
    // Gone from the middle, the front and the back of the object's watches.
    many.erase(many.begin() + 2);
    early.reset();
    // Three of the five are left to turn null.
    many.pop_back();
    Object other;
    // Moves late off the first object, whose end must then leave it alone.
    late = &other;
    for (const Watch<Object>& watch : many) EXPECT_EQ(object, watch.Get());
    object->Release();
    for (const Watch<Object>& watch : many) EXPECT_EQ(nullptr, watch.Get());
    EXPECT_EQ(&other, late.Get());
    late = nullptr;
    EXPECT_EQ(nullptr, late.Get());
}

// Watches belong to an object, not to its value: assignment moves none.
TEST(Watch, AssignmentLeavesEachObjectItsOwnWatches)
{
    auto watched = std::make_unique<Object>();
    auto plain = std::make_unique<Object>();
    Watch<Object> watch(watched.get());
    *watched = *plain;
    *plain = *watched;
    // Had assignment copied the watches across, destroying plain would clear watch here.
    plain.reset();
    EXPECT_EQ(watched.get(), watch.Get());
    Object copy(*watched);
    // The copy outlives the original, yet watch must not pass to it.
    watched.reset();
    EXPECT_EQ(nullptr, watch.Get());
}
