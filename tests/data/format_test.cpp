// The save file's format: exact bytes, round trips, files made by the .NET serializer, and
// damaged input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/data/GameDataFormat.h"

namespace {

// Builds a binary object stream piece by piece, for spelling out expected bytes.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Raw copies the value as it lies in memory, which gives the stream's little-endian order on a
    // little-endian host.
    Bytes& I32(std::int32_t v) { return Raw(&v, 4); }
    Bytes& I64(std::int64_t v) { return Raw(&v, 8); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    // Length-prefixed string: 7-bit varint length, then the bytes.
    Bytes& Str(std::string_view s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        // Seven bits go out per byte, lowest first, and a set top bit says that more follow. A
        // length of 300 gives 0xAC (the low seven bits, 44, plus 0x80), then 300 >> 7 = 2 as the
        // last byte.
        while (n >= 0x80) {
            U8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<std::uint8_t>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(const void* p, std::size_t n) {
        auto* c = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
};

constexpr std::string_view kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kListType =
    "System.Collections.Generic.List`1[[System.Int64, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// The values are picked so that a mix-up shows: neighbours of the same type differ, there are
// negative numbers, and 0.1f has no exact binary form. RootOfFullRecord and FullRecordBytes repeat
// them by hand, so a change here must be made there too.
GameData FullRecord() {
    GameData d;
    d.TotalTimePlayed = TimeSpan{37'230'040'000};  // 1:02:03.004
    d.reviewedAlready = true;
    d.playerCoins = 1234.5f;
    d.levelLeftOffIndex = 7;
    // Room for four but three adds: the stream must then carry a count of 3, an array length of 4
    // and one zero entry at the end.
    d.boughtItems = Int64List(4);
    d.boughtItems->Add(1001);
    d.boughtItems->Add(-2);
    // Eight different bytes, so a wrong byte order can't go unnoticed.
    d.boughtItems->Add(0x0123456789ABCDEF);
    d.currentLegSkin = 1001;
    // Above the 32-bit range, so an id cut to four bytes would not survive.
    d.currentBodySkin = 5'000'000'000;
    d.speedUpgradeLevel = 3;
    d.speedSliderValue = 12.5f;
    d.stabilityUpgradeLevel = 2;
    d.stabilitySliderValue = 0.1f;
    d.lastTimeDailyCoinCaseOpened = 638'400'000'000'000'000;
    // One tick more than the stamp above, so swapping the two, or passing them through a double,
    // changes the result.
    d.lastTimeDailyCoinCaseOpenWithAdClaimed = 638'400'000'000'000'001;
    d.lastTimeBlueCaseOpenWithAdClaimed = -1;
    return d;
}

// The root record "GameData" up to and including its library id; `listType` names the list.
void GameDataClassRecord(Bytes& s, std::string_view listType) {
    s.U8(0x05).I32(1).Str("GameData").I32(14);  // ClassWithMembersAndTypes, object 1, 14 members
    s.Str("TotalTimePlayed").Str("reviewedAlready").Str("playerCoins").Str("levelLeftOffIndex");
    s.Str("boughtItems").Str("currentLegSkin").Str("currentBodySkin").Str("speedUpgradeLevel");
    s.Str("speedSliderValue").Str("stabilityUpgradeLevel").Str("stabilitySliderValue");
    s.Str("lastTimeDailyCoinCaseOpened").Str("lastTimeDailyCoinCaseOpenWithAdClaimed");
    s.Str("lastTimeBlueCaseOpenWithAdClaimed");
    // Binary type kinds: all primitive (0) but boughtItems, a system class (3).
    for (std::uint8_t kind : {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        s.U8(kind);
    // Additional type info: TimeSpan 12, Boolean 1, Single 11, Int32 8, the list's type name,
    // Int64 9, Int64, Int32, Single, Int32, Single, Int64, Int64, Int64.
    s.U8(12).U8(1).U8(11).U8(8).Str(listType).U8(9).U8(9).U8(8).U8(11).U8(8).U8(11);
    s.U8(9).U8(9).U8(9);
    // Must equal the id that the BinaryLibrary record declares before this one.
    s.I32(2);  // library id
}

// Header, library and the root record of FullRecord() with its values; boughtItems refers to
// object 3, which the caller writes next.
void RootOfFullRecord(Bytes& s, std::string_view library = kLibrary,
                      std::string_view listType = kListType) {
    // SerializationHeader: root id 1, header id -1, version 1.0.
    s.U8(0x00).I32(1).I32(-1).I32(1).I32(0);
    // BinaryLibrary 2.
    s.U8(0x0C).I32(2).Str(library);
    GameDataClassRecord(s, listType);
    // The values, in member order.
    s.I64(37'230'040'000);           // TotalTimePlayed ticks
    s.U8(1);                         // reviewedAlready
    s.F32(1234.5f);                  // playerCoins
    s.I32(7);                        // levelLeftOffIndex
    s.U8(0x09).I32(3);               // boughtItems: MemberReference to object 3
    s.I64(1001).I64(5'000'000'000);  // currentLegSkin, currentBodySkin
    s.I32(3).F32(12.5f);             // speedUpgradeLevel, speedSliderValue
    s.I32(2).F32(0.1f);              // stabilityUpgradeLevel, stabilitySliderValue
    s.I64(638'400'000'000'000'000).I64(638'400'000'000'000'001).I64(-1);  // the three stamps
}

// SystemClassWithMembersAndTypes 3: the list, members _items, _size, _version, up to the values.
void ListRecordHead(Bytes& s, std::string_view listType = kListType) {
    s.U8(0x04).I32(3).Str(listType).I32(3).Str("_items").Str("_size").Str("_version");
    s.U8(7).U8(0).U8(0);  // PrimitiveArray, Primitive, Primitive
    s.U8(9).U8(8).U8(8);  // Int64 elements, Int32, Int32
}

// The whole stream for FullRecord(), record by record.
std::vector<std::uint8_t> FullRecordBytes(std::string_view library = kLibrary,
                                          std::string_view listType = kListType) {
    // Objects are referred to before they appear: the root names object 3, and the list, object 3,
    // names its array, object 4. The ids in the three parts must therefore stay in step.
    Bytes s;
    RootOfFullRecord(s, library, listType);
    ListRecordHead(s, listType);
    s.U8(0x09).I32(4);  // _items: MemberReference to object 4
    s.I32(3).I32(3);    // _size 3, _version 3 (three adds)
    // ArraySinglePrimitive 4: capacity 4, Int64, the three ids and an unused 0.
    s.U8(0x0F).I32(4).I32(4).U8(9).I64(1001).I64(-2).I64(0x0123456789ABCDEF).I64(0);
    s.U8(0x0B);  // MessageEnd
    return s.b;
}

std::vector<std::uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(INKSTRIDE_TEST_FIXTURES) + "/" + name, std::ios::binary);
    // A file that can't be opened is reported here without ending the test; the empty result then
    // goes on to the caller.
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Comparing bits is stricter than ==: it tells 0.0f from -0.0f and lets a NaN equal itself.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void ExpectSameBits(const GameData& a, const GameData& b) {
    EXPECT_EQ(a.TotalTimePlayed.count(), b.TotalTimePlayed.count());
    EXPECT_EQ(a.reviewedAlready, b.reviewedAlready);
    EXPECT_EQ(Bits(a.playerCoins), Bits(b.playerCoins));
    EXPECT_EQ(a.levelLeftOffIndex, b.levelLeftOffIndex);
    // The list is dereferenced below on both sides, so a mismatch in presence has to stop here.
    // The ASSERT leaves this helper but not the calling test, and the members after the list then
    // go unchecked.
    ASSERT_EQ(a.boughtItems.has_value(), b.boughtItems.has_value());
    if (a.boughtItems) {
        EXPECT_EQ(a.boughtItems->ToVector(), b.boughtItems->ToVector());
        // Capacity and version are part of the stream, so two lists with the same ids can still be
        // written as different bytes.
        EXPECT_EQ(a.boughtItems->Capacity(), b.boughtItems->Capacity());
        EXPECT_EQ(a.boughtItems->Version(), b.boughtItems->Version());
    }
    EXPECT_EQ(a.currentLegSkin, b.currentLegSkin);
    EXPECT_EQ(a.currentBodySkin, b.currentBodySkin);
    EXPECT_EQ(a.speedUpgradeLevel, b.speedUpgradeLevel);
    EXPECT_EQ(Bits(a.speedSliderValue), Bits(b.speedSliderValue));
    EXPECT_EQ(a.stabilityUpgradeLevel, b.stabilityUpgradeLevel);
    EXPECT_EQ(Bits(a.stabilitySliderValue), Bits(b.stabilitySliderValue));
    EXPECT_EQ(a.lastTimeDailyCoinCaseOpened, b.lastTimeDailyCoinCaseOpened);
    EXPECT_EQ(a.lastTimeDailyCoinCaseOpenWithAdClaimed, b.lastTimeDailyCoinCaseOpenWithAdClaimed);
    EXPECT_EQ(a.lastTimeBlueCaseOpenWithAdClaimed, b.lastTimeBlueCaseOpenWithAdClaimed);
}

TEST(DataFormat, FullRecordWritesTheExactBytesAndReadsBackBitExact) {
    const GameData record = FullRecord();
    const std::vector<std::uint8_t> bytes = GameDataToBytes(record);
    // The expected bytes are spelled out by hand. A round trip alone would also pass if writer and
    // reader shared the same mistake.
    EXPECT_EQ(bytes, FullRecordBytes());

    GameDataDecodeResult back = DecodeGameData(bytes);
    ASSERT_TRUE(back) << back.error;
    ExpectSameBits(*back.data, record);
    EXPECT_EQ(back.data->boughtItems->ToVector(),
              (std::vector<std::int64_t>{1001, -2, 0x0123456789ABCDEF}));
}

TEST(DataFormat, MatchesWhatTheDotNetSerializerWrote) {
    // full.bin was written by the .NET serializer for the same record (MakeFixtures.cs).
    const std::vector<std::uint8_t> serializer = Fixture("full.bin");
    // Ties the writer to a real serializer's output, where the test above compares it with this
    // file's own reading of the format.
    EXPECT_EQ(GameDataToBytes(FullRecord()), serializer);
    GameDataDecodeResult back = DecodeGameData(serializer);
    ASSERT_TRUE(back) << back.error;
    ExpectSameBits(*back.data, FullRecord());
}

TEST(DataFormat, AbsentListIsWrittenAsNullAndReadsBackAbsent) {
    GameData record = FullRecord();
    record.boughtItems.reset();
    const std::vector<std::uint8_t> bytes = GameDataToBytes(record);

    // RootOfFullRecord can't be used, since it writes a reference to object 3. Here the one-byte
    // null record takes the place of that five-byte reference, and objects 3 and 4 are left out.
    Bytes s;
    s.U8(0x00).I32(1).I32(-1).I32(1).I32(0);
    s.U8(0x0C).I32(2).Str(kLibrary);
    GameDataClassRecord(s, kListType);
    s.I64(37'230'040'000).U8(1).F32(1234.5f).I32(7);
    s.U8(0x0A);  // boughtItems: ObjectNull
    s.I64(1001).I64(5'000'000'000).I32(3).F32(12.5f).I32(2).F32(0.1f);
    s.I64(638'400'000'000'000'000).I64(638'400'000'000'000'001).I64(-1);
    s.U8(0x0B);  // no list object follows
    EXPECT_EQ(bytes, s.b);

    GameDataDecodeResult back = DecodeGameData(bytes);
    ASSERT_TRUE(back) << back.error;
    EXPECT_FALSE(back.data->boughtItems.has_value());
    ExpectSameBits(*back.data, record);

    // A new record round-trips to itself as well.
    GameDataDecodeResult fresh = DecodeGameData(GameDataToBytes(GameData{}));
    ASSERT_TRUE(fresh) << fresh.error;
    EXPECT_EQ(*fresh.data, GameData{});
}

TEST(DataFormat, ReadsWhateverTheLibraryNameAndListTypeText) {
    GameDataDecodeResult other = DecodeGameData(Fixture("full-other-library.bin"));
    ASSERT_TRUE(other) << other.error;
    ExpectSameBits(*other.data, FullRecord());

    // The list's type name goes into both the root's type info and the list's own record, so the
    // two agree. At 140 bytes it also needs a two-byte length prefix, 0x8C 0x01, where kListType
    // with 126 bytes needs one.
    GameDataDecodeResult core = DecodeGameData(
        FullRecordBytes("Game, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null",
                        "System.Collections.Generic.List`1[[System.Int64, System.Private.CoreLib, "
                        "Version=8.0.0.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e]]"));
    ASSERT_TRUE(core) << core.error;
    ExpectSameBits(*core.data, FullRecord());
}

TEST(DataFormat, TakesTheFirstSizeItemsOfTheArray) {
    // The serializer left a removed id past the count in an array of capacity 8.
    GameDataDecodeResult grown = DecodeGameData(Fixture("grown.bin"));
    ASSERT_TRUE(grown) << grown.error;
    ASSERT_TRUE(grown.data->boughtItems);
    EXPECT_EQ(grown.data->boughtItems->ToVector(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    // The same figures come out of the growth test below: five adds and one removal give capacity
    // 8 and version 6.
    EXPECT_EQ(grown.data->boughtItems->Capacity(), 8);
    EXPECT_EQ(grown.data->boughtItems->Version(), 6);
    // Written back, the unused entries are zero.
    GameDataDecodeResult again = DecodeGameData(GameDataToBytes(*grown.data));
    ASSERT_TRUE(again);
    // StoredItems shows the whole array, where ToVector stops at the count, so this is the view in
    // which the cleared entries can be seen.
    EXPECT_EQ(again.data->boughtItems->StoredItems(),
              (std::vector<std::int64_t>{1, 2, 3, 4, 0, 0, 0, 0}));
}

// Capacity and version are saved, so the list must grow as the .NET one does for the bytes to
// match: room for 4 at the first add, doubled to 8 at the fifth.
TEST(DataFormat, ListGrowsLikeTheSerializedList) {
    Int64List list;
    EXPECT_EQ(list.Capacity(), 0);
    for (int i = 1; i <= 5; ++i)
        list.Add(i);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list.Version(), 5);
    // Remove takes a value, not an index. The ids 4 and 5 move down one place, the freed last
    // entry becomes 0, and the removal counts as a change, taking the version from 5 to 6.
    EXPECT_TRUE(list.Remove(3));
    EXPECT_EQ(list.ToVector(), (std::vector<std::int64_t>{1, 2, 4, 5}));
    EXPECT_EQ(list.StoredItems()[4], 0);
    EXPECT_EQ(list.Version(), 6);
}

TEST(DataFormat, EveryTruncationIsAnError) {
    const std::vector<std::uint8_t> bytes = FullRecordBytes();
    // The prefixes run from the empty input to the one that lacks just the MessageEnd byte. In
    // that last one all values are present, and it must still be refused.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        GameDataDecodeResult r = DecodeGameData(std::span(bytes.data(), n));
        EXPECT_FALSE(r) << "prefix of " << n << " bytes decoded";
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(DataFormat, SingleBitFlipsNeverCrashAndStructuralOnesAreErrors) {
    const std::vector<std::uint8_t> bytes = FullRecordBytes();
    // Every flip either decodes or gives a reason (run under the sanitizers too).
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> flipped = bytes;
            flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
            GameDataDecodeResult r = DecodeGameData(flipped);
            // Exactly one of the two must hold: a record without an error, or an error without a
            // record. Success or failure can't be fixed per bit, since a flip inside a number such
            // as playerCoins simply gives another valid number.
            EXPECT_NE(r.data.has_value(), !r.error.empty());
        }
    }
    // Flips in the record structure are caught.
    const std::size_t classRecord = 17 + 1 + 4 + 1 + kLibrary.size();  // after the library record
    // The offsets hit, in turn, the header's record type, the low byte of its minor version, the
    // library's record type, the class record's type, and the first letter of "GameData" (type 1,
    // object id 4 and length 1 come before it).
    for (std::size_t at :
         {std::size_t{0}, std::size_t{13}, std::size_t{17}, classRecord, classRecord + 6}) {
        std::vector<std::uint8_t> flipped = bytes;
        flipped[at] ^= 0x40;
        EXPECT_FALSE(DecodeGameData(flipped)) << "flip at " << at;
    }
}

// A stream with the header, the library and a root record made by `root`.
template <typename F>
std::vector<std::uint8_t> Stream(F root) {
    // The library gets id 2, so a root that names its library must use 2. The callback may write a
    // record that breaks off or makes no sense; MessageEnd follows it regardless.
    Bytes s;
    s.U8(0x00).I32(1).I32(-1).I32(1).I32(0).U8(0x0C).I32(2).Str(kLibrary);
    root(s);
    s.U8(0x0B);
    return s.b;
}

TEST(DataFormat, MalformedStreamsAreErrors) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> wrongVersion = FullRecordBytes();
    // Offset 9 is the low byte of the major version, after the type byte and the two four-byte
    // ids.
    wrongVersion[9] = 2;
    std::vector<std::uint8_t> tooBig = FullRecordBytes();
    // One byte over the limit, with an intact record in front.
    tooBig.resize(kMaxGameDataBytes + 1, 0);

    std::vector<Case> cases = {
        {"empty input", {}},
        {"not a stream", {'{', '"', 'a', '"', '}'}},
        {"stream version 2", wrongVersion},
        {"larger than the limit", tooBig},
        {"root of another class", Stream([](Bytes& s) {
             // Complete in itself, with one Int32 member and its value, so the class name is what
             // sets it apart.
             s.U8(0x05).I32(1).Str("GameDatum").I32(1).Str("x").U8(0).U8(8).I32(2).I32(0);
         })},
        {"member missing", Stream([](Bytes& s) {
             // The right class name and a well-formed member with its value, but one member where
             // GameData has fourteen.
             s.U8(0x05).I32(1).Str("GameData").I32(1).Str("playerCoins").U8(0).U8(11).I32(2);
             s.F32(3);
         })},
        {"member of the wrong type",
         [] {
             // levelLeftOffIndex declared UInt32 (15) instead of Int32 (8): same size, wrong type.
             std::vector<std::uint8_t> b = FullRecordBytes();
             // These four info bytes stand just before the list's type name, one for each of the
             // first four members, so index 3 belongs to levelLeftOffIndex.
             const std::uint8_t types[] = {12, 1, 11, 8};
             auto at = std::search(b.begin(), b.end(), std::begin(types), std::end(types));
             at[3] = 15;
             return b;
         }()},
        {"string length past the end",
         Stream([](Bytes& s) { s.U8(0x05).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07); })},
        {"string length varint too long", Stream([](Bytes& s) {
             // Five bytes that each announce another, then a sixth, while a 32-bit length fits in
             // five. The case before stays within five bytes and spells a length of 0x7FFFFFFF,
             // far more than the input holds.
             s.U8(0x05).I32(1).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x01);
         })},
        {"member count beyond the bytes",
         Stream([](Bytes& s) { s.U8(0x05).I32(1).Str("GameData").I32(1000); })},
        {"negative member count",
         Stream([](Bytes& s) { s.U8(0x05).I32(1).Str("GameData").I32(-1); })},
        {"array longer than the input",
         Stream([](Bytes& s) { s.U8(0x0F).I32(4).I32(0x7FFFFFFF).U8(9); })},
        {"array of an unknown primitive", Stream([](Bytes& s) { s.U8(0x0F).I32(4).I32(1).U8(4); })},
        {"unknown record", Stream([](Bytes& s) { s.U8(0x15); })},
        {"description reused from nowhere", Stream([](Bytes& s) { s.U8(0x01).I32(1).I32(7); })},
        {"object id used twice",
         Stream([](Bytes& s) { s.U8(0x06).I32(1).Str("a").U8(0x06).I32(1).Str("b"); })},
        {"no message end",
         [] {
             std::vector<std::uint8_t> b = FullRecordBytes();
             b.pop_back();
             return b;
         }()},
    };
    for (const Case& c : cases) {
        GameDataDecodeResult r = DecodeGameData(c.bytes);
        // The cases share one loop, so the label is what tells which one failed.
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(DataFormat, BadListsAreErrors) {
    // The full record with its list object written by `list`.
    auto withList = [](auto list) {
        Bytes s;
        // The root already refers to object 3, so the callback is expected to write an object with
        // that id. Each case below departs from that, or from what a list must hold, in one way.
        RootOfFullRecord(s);
        list(s);
        s.U8(0x0B);
        return s.b;
    };
    auto listHeader = [](Bytes& s) { ListRecordHead(s); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"size beyond the array", withList([&](Bytes& s) {
             listHeader(s);
             // Array reference 4, count 5, version 0; the array that follows has four ids, one
             // fewer than the count claims.
             s.U8(0x09).I32(4).I32(5).I32(0);
             s.U8(0x0F).I32(4).I32(4).U8(9).I64(1).I64(2).I64(3).I64(4);
         })},
        {"negative size", withList([&](Bytes& s) {
             listHeader(s);
             // The array is empty and well formed, which leaves the count of -1 as the thing to
             // refuse.
             s.U8(0x09).I32(4).I32(-1).I32(0);
             s.U8(0x0F).I32(4).I32(0).U8(9);
         })},
        {"items refer to nothing", withList([&](Bytes& s) {
             listHeader(s);
             // No object with id 9 follows. The count of 0 doesn't excuse the dangling reference.
             s.U8(0x09).I32(9).I32(0).I32(0);
         })},
        {"items of another type", withList([&](Bytes& s) {
             listHeader(s);
             s.U8(0x09).I32(4).I32(1).I32(0);
             // Count and array length agree at 1, but the elements are declared and written as
             // Int32 (8) where the list needs Int64 (9).
             s.U8(0x0F).I32(4).I32(1).U8(8).I32(5);
         })},
        {"list refers to a string", withList([&](Bytes& s) { s.U8(0x06).I32(3).Str("list"); })},
        {"list object missing", withList([](Bytes&) {})},
    };
    for (const Case& c : cases) {
        GameDataDecodeResult r = DecodeGameData(c.bytes);
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(DataFormat, DeepNestingIsRefusedWithoutRecursingFar) {
    // A root whose only member holds a value object, which holds another, 100 deep.
    std::vector<std::uint8_t> bytes = Stream([](Bytes& s) {
        for (int i = 0; i < 100; ++i) {
            // Each level has its own object id, 1 to 100, so that a repeated id can't be the
            // reason for the refusal.
            s.U8(0x05).I32(1 + i).Str(i == 0 ? "GameData" : "Box").I32(1).Str("inner");
            // The member is of kind 4, a class from a library: "Box" from library 2. The second 2
            // ends this record as its own library id, and the next level follows as the member's
            // value.
            s.U8(4).Str("Box").I32(2).I32(2);
        }
    });
    GameDataDecodeResult r = DecodeGameData(bytes);
    EXPECT_FALSE(r);
    // The stream has other faults as well: the innermost object has no value, and the root lacks
    // the members of GameData. Checking the text shows that the depth was what stopped the
    // decoder.
    EXPECT_NE(r.error.find("nested"), std::string::npos) << r.error;
}

}  // namespace
