/*
 * Checks how assets are loaded, shared, replaced and deleted, using a small asset kind that holds
 * a file's text. A load goes through LoadCached, which looks in the driver's cache under the
 * lower-case real path and otherwise makes an object and fills it by Reload. References decide an
 * asset's life: each load adds one, FindAsset adds none, and the last Release deletes the asset or
 * queues it while collection is suspended. Tests therefore release what they load, and pair
 * GCSuspend with GCResume, since that state is shared by the whole process.
 */
#include "files/Asset.h"

#include <algorithm>

#include "core/System.h"
#include "files/Driver.h"
#include "files/FileSystem.h"
#include "support/TestSupport.h"

namespace {
// An asset kind that holds a file's text.
class TextAsset : public Asset
{
public:
    // Fails unless the path names a regular file, so a missing file or a folder leaves the text as
    // it was. LoadFile alone could not tell, because it gives "" for a missing file as well as for
    // an empty one.
    bool Reload(int) override
    {
        if (FileSystem::GetFileType(path) != FileSystem::File) return false;
        text = FileSystem::LoadFile(path);
        return true;
    }
    void Reset() override { text.clear(); }
    Asset* Copy() override { return nullptr; }

    // Every call passes its own maker, used when a new object is needed. The last argument is only
    // the start of the error line: the quoted real path is put after it.
    static TextAsset* Load(Driver* driver, const std::string& path, int flags = 0)
    {
        return LoadCached<TextAsset>(
            driver, path, flags, [] { return new TextAsset; }, "Error: Failed to load text ");
    }

    std::string text;
};

// Another kind, to show that one kind never receives another from the cache.
class OtherAsset : public TextAsset
{
};

class TestDriver : public Driver
{
};

// Compares addresses and never looks inside the asset, so it may be asked about one that is
// already deleted. Ask before making another asset, which could get the same address.
bool IsLive(Asset* asset)
{
    const auto& assets = Asset::GetAssets();
    return std::find(assets.begin(), assets.end(), asset) != assets.end();
}

// Each test runs in its own working folder holding Materials/rock.mat.
class AssetCache : public WorkingFolderTest
{
protected:
    void SetUp() override
    {
        folder.Write("Materials/rock.mat", "rock");
        WorkingFolderTest::SetUp();
    }

    // A new fixture, and so an empty cache, is made for each test, which lets the tests compare
    // exact entry counts.
    TestDriver driver;
};
}

TEST_F(AssetCache, SamePathInAnyFormSharesOneAsset)
{
    TextAsset* first = TextAsset::Load(&driver, "Materials/rock.mat");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("rock", first->text);
    EXPECT_EQ(FileSystem::RealPath("Materials/rock.mat"), first->GetPath());
    EXPECT_EQ(&driver, first->driver);
    // The dot steps fold away to the same real path, so this load finds the first asset and raises
    // its count from 1 to 2.
    TextAsset* second = TextAsset::Load(&driver, "./Materials/../Materials/rock.mat");
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, first->GetRefCount());
    // The lookup ignores case, even for a full path, because the cache key is in lower case.
    EXPECT_EQ(first, driver.FindAsset(folder.Path() + "/MATERIALS/Rock.MAT"));
    EXPECT_EQ(2, first->GetRefCount());  // FindAsset adds no reference
    second->Release();
    first->Release();
}

TEST_F(AssetCache, UnmanagedLoadsArePrivate)
{
    TextAsset* a = TextAsset::Load(&driver, "Materials/rock.mat", Asset::Unmanaged);
    TextAsset* b = TextAsset::Load(&driver, "Materials/rock.mat", Asset::Unmanaged);
    ASSERT_NE(nullptr, a);
    EXPECT_NE(a, b);
    // Neither private copy was entered in the cache, so the managed load below finds nothing and
    // makes a third object.
    EXPECT_EQ(0, driver.CountCachedAssets());
    TextAsset* c = TextAsset::Load(&driver, "Materials/rock.mat");
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(c, driver.FindAsset("Materials/rock.mat"));
    a->Release();
    b->Release();
    EXPECT_EQ(c, driver.FindAsset("Materials/rock.mat"));  // private copies leave the cache alone
    c->Release();
}

TEST_F(AssetCache, MissingFileFailsOrIsCreatedEmpty)
{
    {
        // The capture ends with this block, so only the output of the failing load is compared.
        PrintCapture capture;
        EXPECT_EQ(nullptr, TextAsset::Load(&driver, "Materials/missing.mat"));
        // The message keeps the path's own case, unlike the reference count message further down,
        // which shows the lower-case key.
        EXPECT_EQ(std::vector<std::string>{"Error: Failed to load text \"" +
                                           FileSystem::RealPath("Materials/missing.mat") + "\""},
                  capture.Lines());
    }
    EXPECT_EQ(0, driver.CountCachedAssets());

    // With CreateNew the failed Reload is accepted: the asset stays empty and is cached under its
    // path although no file exists there.
    TextAsset* created = TextAsset::Load(&driver, "Materials/missing.mat", Asset::CreateNew);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ("", created->text);
    EXPECT_EQ(created, driver.FindAsset("materials/MISSING.mat"));
    created->Release();
}

TEST_F(AssetCache, ReleasingTheLastReferenceLeavesTheCache)
{
    TextAsset* first = TextAsset::Load(&driver, "Materials/rock.mat");
    // The count goes from 1 to 0 with collection running, so the asset and its key both go at
    // once.
    first->Release();
    EXPECT_EQ(nullptr, driver.FindAsset("Materials/rock.mat"));
    EXPECT_EQ(0, driver.CountCachedAssets());

    // New contents show that the next load reads the file again instead of reusing the old text.
    folder.Write("Materials/rock.mat", "changed");
    TextAsset* again = TextAsset::Load(&driver, "Materials/rock.mat");
    EXPECT_EQ("changed", again->text);
    again->Release();
}

TEST_F(AssetCache, AssetQueuedForDeletionIsNotHandedOut)
{
    TextAsset* first = TextAsset::Load(&driver, "Materials/rock.mat");
    // From here an asset whose count reaches zero is only queued, so its entry is still in the
    // cache when the next load comes.
    System::GCSuspend();
    first->Release();
    EXPECT_TRUE(IsLive(first));  // queued, not deleted

    TextAsset* second = nullptr;
    {
        PrintCapture capture;
        second = TextAsset::Load(&driver, "Materials/rock.mat");
        // The loader asks with its key: the lower-case real path.
        EXPECT_EQ(std::vector<std::string>{"Possible reference count error for asset \"" +
                                           String::Lower(FileSystem::RealPath("Materials/rock.mat")) + "\""},
                  capture.Lines());
    }
    ASSERT_NE(nullptr, second);
    // Both objects exist at this point, so different addresses prove that a new one was made.
    EXPECT_NE(first, second);
    System::GCResume();  // deletes the queued asset, which leaves the new entry alone
    EXPECT_FALSE(IsLive(first));
    EXPECT_EQ(second, driver.FindAsset("Materials/rock.mat"));
    second->Release();
}

TEST_F(AssetCache, EmptyEntryIsRemovedOnTheNextLookup)
{
    TextAsset* first = TextAsset::Load(&driver, "Materials/rock.mat");
    System::GCSuspend();
    first->Release();
    {
        // Only keeps the lookup's output off the console; the message itself is checked in the
        // test above.
        PrintCapture capture;
        EXPECT_EQ(nullptr, driver.FindAsset("Materials/rock.mat"));
    }
    EXPECT_EQ(1, driver.CountCachedAssets());  // the key stays, holding nothing
    System::GCResume();
    // Deleting the asset does not take the key away, because the entry no longer holds that asset.
    EXPECT_EQ(1, driver.CountCachedAssets());
    // This lookup meets the empty entry and removes it, so the count falls from 1 to 0.
    EXPECT_EQ(nullptr, driver.FindAsset("Materials/rock.mat"));
    EXPECT_EQ(0, driver.CountCachedAssets());
    EXPECT_EQ(nullptr, driver.FindAsset(""));
}

TEST_F(AssetCache, AnotherKindUnderTheSameKeyIsNotReturned)
{
    TextAsset* text = TextAsset::Load(&driver, "Materials/rock.mat");
    // The cached object is a TextAsset but no OtherAsset, so it cannot be returned here. A new
    // object takes over the key.
    OtherAsset* other = Asset::LoadCached<OtherAsset>(
        &driver, "Materials/rock.mat", 0, [] { return new OtherAsset; }, "");
    ASSERT_NE(nullptr, other);
    EXPECT_NE(static_cast<TextAsset*>(other), text);
    text->Release();  // its entry was replaced: the new one stays
    EXPECT_EQ(other, driver.FindAsset("Materials/rock.mat"));
    other->Release();
}

TEST_F(AssetCache, ExtendedKeysAndChangedPathsLeaveNoStaleEntry)
{
    // The last argument is added to the key, so the same file can have one entry with "|SKINNED"
    // and another without it.
    TextAsset* shaderlike = Asset::LoadCached<TextAsset>(
        &driver, "Materials/rock.mat", 0, [] { return new TextAsset; }, "", "|SKINNED");
    ASSERT_NE(nullptr, shaderlike);
    EXPECT_EQ(1, driver.CountCachedAssets());
    // Path and suffix both differ in case from the first load and still give the same key.
    TextAsset* again = Asset::LoadCached<TextAsset>(
        &driver, "materials/ROCK.mat", 0, [] { return new TextAsset; }, "", "|skinned");
    EXPECT_EQ(shaderlike, again);
    again->Release();
    TextAsset* plain = TextAsset::Load(&driver, "Materials/rock.mat");
    EXPECT_NE(plain, shaderlike);
    // Removal must find the entry without working the key out from the path again, or this asset
    // would leave an entry pointing at deleted memory.
    shaderlike->path = "renamed by a script";
    shaderlike->Release();
    plain->Release();
    EXPECT_EQ(0, driver.CountCachedAssets());
}

TEST(Asset, ListAndDebugText)
{
    // A new asset starts with one reference and joins the front of the list, so a single Release
    // below deletes it.
    TextAsset* older = new TextAsset;
    TextAsset* newer = new TextAsset;
    EXPECT_EQ(newer, Asset::GetAssets().front());
    EXPECT_EQ("Asset", newer->GetClassName());
    newer->path = "/a/b.tex";
    EXPECT_EQ("{path=\"/a/b.tex\"}", newer->Debug());
    older->Release();
    EXPECT_FALSE(IsLive(older));
    EXPECT_TRUE(IsLive(newer));
    newer->Release();
    EXPECT_FALSE(IsLive(newer));
}

TEST(Driver, DestructionDeletesCachedAssetsAndForgetsTheRest)
{
    TempDir folder;
    folder.Write("a.txt", "a");
    folder.Write("b.txt", "b");
    TestDriver* driver = new TestDriver;
    EXPECT_EQ("", driver->GetName());
    TextAsset* cached = TextAsset::Load(driver, folder / "a.txt");
    // The count is now 2, yet the driver's destructor deletes the asset; afterwards only its
    // address may be used.
    cached->AddRef();  // still referenced: deleted anyway with its driver
    TextAsset* unmanaged = TextAsset::Load(driver, folder / "b.txt", Asset::Unmanaged);
    EXPECT_EQ(driver, unmanaged->driver);
    delete driver;
    EXPECT_FALSE(IsLive(cached));
    EXPECT_TRUE(IsLive(unmanaged));
    // The pointer is cleared so that the asset, which outlives its driver, does not reach for it
    // when released.
    EXPECT_EQ(nullptr, unmanaged->driver);
    unmanaged->Release();
}
