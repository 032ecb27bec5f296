// The surface record: what Write puts on a stream, what ReadRecord takes back,
// and the damaged records it refuses.
#include "core/BankStream.h"
#include "fixtures/SurfaceRecordWriter.h"
#include "graphics/MeshTestSupport.h"

namespace {
// The bytes of the surface's record.
std::string Written(Surface* surface)
{
    // Adopt takes over the reference that Create returns, so the stream lives as long as this
    // function; the bytes are copied into the string before it goes.
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    surface->Write(stream.Get());
    Bank* bank = stream->GetBank();
    // The length is passed explicitly because a record is full of zero bytes, and the first of
    // them would otherwise end the string.
    return std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize()));
}

// Reads bytes into the surface; the stream's position afterwards goes to consumed.
bool ReadInto(Surface* surface, const std::string& bytes, int* consumed = nullptr)
{
    // The bank is exactly as long as the bytes, so a record that was cut short meets the end of
    // the stream right where it was cut.
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    if (!bytes.empty()) bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    // The stream takes over the bank's reference.
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(bank, true));
    bool read = surface->ReadRecord(stream.Get());
    if (consumed != nullptr) *consumed = stream->GetPos();
    return read;
}

// A std::string must not be built from a null pointer, so a bank without a buffer is read from an
// empty literal instead. This relies on such a bank reporting a size of 0.
std::string BankBytes(Bank* bank)
{
    return std::string(bank->GetBuffer() != nullptr ? bank->GetBuffer() : "", static_cast<size_t>(bank->GetSize()));
}
}

TEST_F(MeshTest, RecordsRoundTripWithTheirIndices)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; a builder
        // that captures would not compile here.
        void (*build)(Surface*);
    };
    const Case cases[] = {
        {"positions only", [](Surface* s) { s->AddVertex(1, 2, 3); }},
        {"every recorded attribute, 2-byte indices",
         [](Surface* s) {
             // After the position come the normal (0, 1, 0), the first texture coordinates (0.5,
             // 0.25), the second ones (1, 2) and the colour (1, 0, 0, 0.5).
             for (int v = 0; v < 3; ++v)
                 s->AddVertex(float(v), 1, 2, 0, 1, 0, 0.5f, 0.25f, 1, 2, 1, 0, 0, 0.5f);
             s->AddTriangle(0, 1, 2);
             // Tangents are worked out from triangles, so this has to follow AddTriangle.
             s->UpdateTangentsAndBinormals();
         }},
        {"4-byte indices",
         [](Surface* s) {
             // Two bytes can number 65536 vertices, so 70000 force the wider index. Cut to 16
             // bits, index 69999 would come back as 4463 and 65536 as 0, which the comparison of
             // indices below would show.
             for (int v = 0; v < 70000; ++v) s->AddVertex(float(v), 0, 0);
             s->AddTriangle(69999, 0, 65536);
         }},
        {"an empty index list",
         [](Surface* s) {
             s->AddVertex(0, 0, 0);
             s->AddIndice(0);
             // Adding an index creates the list and the resize empties it again, so the surface
             // has a list of no indices, which must not read back as a null list.
             s->indices->data->Resize(0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Surface* source = NewSurface();
        c.build(source);
        std::string bytes = Written(source);
        Surface* read = NewSurface();
        int consumed = 0;
        ASSERT_TRUE(ReadInto(read, bytes, &consumed));
        // The reader has to stop exactly at the record's end, or whatever follows it in a stream
        // would be read from the wrong place.
        EXPECT_EQ(int(bytes.size()), consumed);
        for (int attribute : {0, 1, 2, 3, 5, 6, 7})
        {
            VertexArray* expected = source->GetArray(attribute);
            VertexArray* actual = read->GetArray(attribute);
            // Both arrays must be missing or both present. The assertion ends the test on a
            // mismatch, so the lines below never follow a null pointer.
            ASSERT_EQ(expected == nullptr, actual == nullptr) << "attribute " << attribute;
            if (expected == nullptr) continue;
            EXPECT_EQ(BankBytes(expected->data.get()), BankBytes(actual->data.get())) << "attribute " << attribute;
            EXPECT_TRUE(actual->modified);
        }
        ASSERT_EQ(source->indices == nullptr, read->indices == nullptr);
        EXPECT_EQ(source->bytesperindex, read->bytesperindex);
        EXPECT_EQ(source->CountIndices(), read->CountIndices());
        for (int i = 0; i < source->CountIndices(); ++i) EXPECT_EQ(source->GetIndice(i), read->GetIndice(i));
    }
}

TEST_F(MeshTest, TheRecordListsArraysInItsOrderAndEndsWithTheIndices)
{
    Surface* surface = NewSurface();
    // The normal and the first texture coordinates are passed as zeros and leave no array in the
    // record; the second coordinates (0.5, 1) do, as attribute 3.
    surface->AddVertex(1, 2, 3, 0, 0, 0, 0, 0, 0.5f, 1);
    TestSurfaceRecord expected;
    // The fields are the attribute, the number of components, the data type and the bytes: here
    // three floats for the one vertex.
    expected.arrays.push_back({0, 3, 8, FloatBytes({1, 2, 3})});
    expected.arrays.push_back({3, 2, 8, FloatBytes({0.5f, 1})});
    EXPECT_EQ(WriteSurfaceRecord(expected), Written(surface));

    surface->AddIndice(0);
    // The list's presence turns the flag to 1, and its single index takes two bytes since the
    // surface has one vertex.
    expected.indexflag = 1;
    expected.indexbytes = ShortBytes({0});
    EXPECT_EQ(WriteSurfaceRecord(expected), Written(surface));

    // Bone arrays are not part of the record.
    surface->SetVertexBoneWeight(0, 0, 1);
    EXPECT_EQ(WriteSurfaceRecord(expected), Written(surface));
}

TEST_F(MeshTest, AWrittenRecordReadsBackAsTheSurface)
{
    Surface* surface = NewSurface();
    ASSERT_TRUE(ReadInto(surface, WriteSurfaceRecord(TriangleRecord())));
    EXPECT_EQ(3, surface->CountVertices());
    EXPECT_EQ(1, surface->CountTriangles());
    ExpectVec3Near(Vec3(0, 0, 1), surface->GetVertexPosition(2));
    ExpectVec3Near(Vec3(0, 1, 0), surface->GetVertexNormal(1));
    ExpectVec4Near(Vec4(1, 0, 0, 1), surface->GetVertexColor(0));
    EXPECT_EQ(1, surface->GetVertexTexCoords(2, 1).y);
    EXPECT_EQ(2, surface->GetIndice(2));
    EXPECT_TRUE(surface->aabboutgrown);

    // Records of the engine's first releases end at an index flag of 1.
    TestSurfaceRecord old = TriangleRecord();
    // Without index data the record stops right after the flag, with no index width, byte count or
    // indices behind it.
    old.indexdata = false;
    Surface* first = NewSurface();
    ASSERT_TRUE(ReadInto(first, WriteSurfaceRecord(old)));
    // The old ending still creates an index list, only an empty one, so a null list keeps meaning
    // that the flag was 0.
    ASSERT_NE(nullptr, first->indices);
    EXPECT_EQ(0, first->CountIndices());
}

TEST_F(MeshTest, DamagedRecordsAreRefusedAndLeaveAnEmptySurface)
{
    struct Case
    {
        const char* name;
        void (*damage)(TestSurfaceRecord&);
    };
    // Each entry spoils one thing in a good record of three vertices. Positions take 3 x 12 = 36
    // bytes, so 30 bytes are two and a half vertices, and 24 bytes of normals cover two vertices
    // instead of three. Valid indices run from 0 to 2, so 3 is the first one refused; 5 bytes are
    // two and a half 2-byte indices.
    const Case cases[] = {
        {"data type 4", [](TestSurfaceRecord& r) { r.arrays[0].datatype = 4; }},
        {"positions as bytes", [](TestSurfaceRecord& r) { r.arrays[0].datatype = 2; }},
        {"attribute 4", [](TestSurfaceRecord& r) { r.arrays[1].attribute = 4; }},
        {"attribute 12", [](TestSurfaceRecord& r) { r.arrays[1].attribute = 12; }},
        {"colour of three components", [](TestSurfaceRecord& r) { r.arrays[2].components = 3; }},
        {"half a vertex", [](TestSurfaceRecord& r) { r.arrays[0].bytes.resize(30); }},
        {"a byte count past the end", [](TestSurfaceRecord& r) { r.arrays[3].bytecount = 1 << 30; }},
        {"a negative byte count", [](TestSurfaceRecord& r) { r.arrays[3].bytecount = -8; }},
        {"normals of two vertices", [](TestSurfaceRecord& r) { r.arrays[1].bytes.resize(24); }},
        {"colours without positions", [](TestSurfaceRecord& r) { r.arrays.erase(r.arrays.begin()); }},
        {"an index of the vertex count", [](TestSurfaceRecord& r) { r.indexbytes = ShortBytes({0, 1, 3}); }},
        {"a negative 4-byte index",
         [](TestSurfaceRecord& r) {
             // The width has to change along with the bytes, so that -1 is read as one whole index
             // and refused for its value rather than for a wrong length.
             r.width = 4;
             r.indexbytes = IntBytes({0, -1, 2});
         }},
        {"3 bytes per index", [](TestSurfaceRecord& r) { r.width = 3; }},
        {"an index byte count past the end", [](TestSurfaceRecord& r) { r.indexbytecount = 600; }},
        {"half an index", [](TestSurfaceRecord& r) { r.indexbytes.resize(5); }},
        {"an index flag of 2", [](TestSurfaceRecord& r) { r.indexflag = 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSurfaceRecord record = TriangleRecord();
        c.damage(record);
        Surface* surface = NewSurface();
        PrintCapture printed;
        EXPECT_FALSE(ReadInto(surface, WriteSurfaceRecord(record)));
        // ReadRecord refuses through its return value alone and prints nothing, so a caller that
        // wants a message has to write it.
        EXPECT_TRUE(printed.Lines().empty());
        EXPECT_EQ(0, surface->CountVertices());
        EXPECT_EQ(nullptr, surface->indices);
        for (int attribute : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(nullptr, surface->GetArray(attribute));
    }

    // An array count the stream cannot hold.
    Surface* surface = NewSurface();
    // The stream is 4 bytes long and holds nothing but the count, so no array could follow it, let
    // alone 268435456 of them.
    EXPECT_FALSE(ReadInto(surface, IntBytes({1 << 28})));
    EXPECT_FALSE(ReadInto(surface, IntBytes({-1})));
}

TEST_F(MeshTest, EveryCutOfARecordIsRefusedButTheOldEnding)
{
    std::string bytes = WriteSurfaceRecord(TriangleRecord());
    TestSurfaceRecord old = TriangleRecord();
    old.indexdata = false;
    // The old form is the beginning of the full record, so its size is the one shorter length at
    // which a cut record is still accepted.
    size_t oldending = WriteSurfaceRecord(old).size();
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        Surface* surface = NewSurface();
        EXPECT_EQ(length == oldending, ReadInto(surface, bytes.substr(0, length))) << length << " bytes";
    }
    // The count of live arrays is checked after the fixture's surfaces are let go, so an array
    // left behind by a refused read would show up in it.
    made.clear();
    EXPECT_EQ(0, graphics.driver->livearrays);
}

TEST_F(MeshTest, AVertexArrayRecordKeepsItsLayoutAndBytes)
{
    std::unique_ptr<VertexArray> array(graphics.driver->CreateVertexArray(VertexArray::Color, 2, 4));
    array->data->Resize(8);
    // The values run to 210, past 127, so bytes wrongly handled as signed would show.
    for (int n = 0; n < 8; ++n) array->data->PokeByte(n, n * 30);
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    array->Write(stream.Get());
    // The header is four ints: attribute 5, 4 components, data type 2 and 8 bytes, which make two
    // vertices of 4 bytes.
    EXPECT_EQ(IntBytes({5, 4, 2, 8}) + ByteBytes({0, 30, 60, 90, 120, 150, 180, 210}), BankBytes(stream->GetBank()));

    std::unique_ptr<VertexArray> read(graphics.driver->CreateVertexArray(0, 0, 0));
    // The flag is cleared first so that the check after Read proves that Read itself sets it.
    read->modified = false;
    // Writing left the position at the end of the stream, so it has to go back before the same
    // stream is read.
    stream->Seek(0);
    ASSERT_TRUE(read->Read(stream.Get()));
    EXPECT_EQ(VertexArray::Color, read->attribute);
    EXPECT_EQ(4, read->components);
    EXPECT_EQ(VertexArray::UnsignedByte, read->datatype);
    EXPECT_EQ(BankBytes(array->data.get()), BankBytes(read->data.get()));
    EXPECT_TRUE(read->modified);

    // An index list writes and reads nothing: the surface record carries the indices.
    std::unique_ptr<IndiceArray> indices(graphics.driver->CreateIndiceArray(1, 4));
    indices->data->Resize(6);
    Ref<BankStream> empty = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    indices->Write(empty.Get());
    EXPECT_EQ(0, empty->GetSize());
    // The stream is empty, so the 6 bytes surviving this call show that Read neither fills nor
    // clears the list.
    indices->Read(empty.Get());
    EXPECT_EQ(6, indices->data->GetSize());
}
