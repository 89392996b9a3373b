/*
 * Converts the player's record to and from a binary object stream, a sequence of tagged records
 * that carry their own type descriptions. GameDataToBytes writes a fixed layout: header, library,
 * root object, then the owned-skins list and its array if present. DecodeGameData accepts more
 * layouts: StreamParser first reads the whole stream into tables of objects, and the members are
 * then looked up by name and checked for type. References are resolved after parsing, so an object
 * may be written later than the member that points to it. Both directions depend on the order of
 * kMembers.
 */
#include "game/data/GameDataFormat.h"

#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

// Record kinds of the binary object stream.
enum Record : std::uint8_t {
    kSerializationHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    // The reader has no case for this kind or for the two multiple-null kinds below, so a stream
    // holding one is refused with an "unexpected record type" error.
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
};

// How a member's type is described.
enum BinaryType : std::uint8_t {
    // A type byte may be followed by a detail: a primitive code for kPrimitive and
    // kPrimitiveArray, a class name for kSystemClass, a class name and library id for kClass. The
    // other kinds have none.
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

// Primitive types.
enum Primitive : std::uint8_t {
    kBoolean = 1,
    kByte = 2,
    kChar = 3,
    kDecimal = 5,
    kDouble = 6,
    kInt16 = 7,
    kInt32 = 8,
    kInt64 = 9,
    kSByte = 10,
    kSingle = 11,
    kTimeSpan = 12,
    kDateTime = 13,
    kUInt16 = 14,
    kUInt32 = 15,
    kUInt64 = 16,
};

// The record's members in file order. kList marks the list of owned skins.
constexpr std::uint8_t kList = 0xFF;
// Name and type code of one member. The writer describes the record from these, and the reader
// demands the same names and codes.
struct MemberLayout {
    std::string_view name;
    std::uint8_t primitive;
};
// The position in this table ties three places together: the hand-written value sequence in
// GameDataToBytes, the values[n] indices in DecodeGameData, and the names written here. Adding or
// moving an entry means changing all three. A new entry also makes streams without that member
// undecodable, since a missing name is an error.
constexpr std::array<MemberLayout, 14> kMembers{{
    {"TotalTimePlayed", kTimeSpan},
    {"reviewedAlready", kBoolean},
    {"playerCoins", kSingle},
    {"levelLeftOffIndex", kInt32},
    {"boughtItems", kList},
    {"currentLegSkin", kInt64},
    {"currentBodySkin", kInt64},
    {"speedUpgradeLevel", kInt32},
    {"speedSliderValue", kSingle},
    {"stabilityUpgradeLevel", kInt32},
    {"stabilitySliderValue", kSingle},
    {"lastTimeDailyCoinCaseOpened", kInt64},
    {"lastTimeDailyCoinCaseOpenWithAdClaimed", kInt64},
    {"lastTimeBlueCaseOpenWithAdClaimed", kInt64},
}};

// Objects refer to each other by these numbers. The root, list and array need different ones
// because the reader refuses an object id that is used twice.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kListId = 3;
constexpr std::int32_t kArrayId = 4;

// ---------------------------------------------------------------------------------------------
// Writing

class ByteWriter {
  public:
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void I32(std::int32_t v) { Raw(&v, sizeof v); }
    void I64(std::int64_t v) { Raw(&v, sizeof v); }
    // Copies the raw bits, so even a NaN or a negative zero comes back unchanged.
    void F32(float v) { Raw(&v, sizeof v); }
    // A length-prefixed string: the byte length as a 7-bit varint, then the UTF-8 bytes.
    void String(std::string_view s) {
        auto length = static_cast<std::uint32_t>(s.size());
        // Seven bits go out per byte, lowest first, with the top bit set while more follow. A
        // length of 300 becomes 0xAC 0x02: 300 & 0x7F is 0x2C, plus the flag, and 300 >> 7 is 2.
        // Lengths below 128 take one byte.
        while (length >= 0x80) {
            U8(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        U8(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }

    std::vector<std::uint8_t> bytes;

  private:
    // The stream is little-endian, like every machine the game runs on.
    void Raw(const void* p, std::size_t n) {
        auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// Raw and the reader's memcpy calls copy numbers without swapping bytes, so a big-endian build
// would write and read different values; this stops it at compile time.
static_assert(std::endian::native == std::endian::little, "the save format is little-endian");

}  // namespace

// Serializes the record as it stands, without clamping or checking any value. The same record with
// the same list state gives the same bytes.
std::vector<std::uint8_t> GameDataToBytes(const GameData& d) {
    ByteWriter w;
    w.bytes.reserve(640 + (d.boughtItems ? 8 * d.boughtItems->StoredItems().size() : 0));

    // Header: root id, header id, major and minor version.
    w.U8(kSerializationHeader);
    // The reader looks up this id once parsing is done to find the object to decode.
    w.I32(kRootId);
    w.I32(-1);
    w.I32(1);
    w.I32(0);

    // The library record comes before the class record that names its id.
    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.String(kGameDataLibraryName);

    // Class info, member type info, library id, then the values.
    w.U8(kClassWithMembersAndTypes);
    w.I32(kRootId);
    w.String("GameData");
    w.I32(static_cast<std::int32_t>(kMembers.size()));
    // The description goes out in three passes over the table: all names, then all type bytes,
    // then the details. Interleaving them per member would break the format, because the reader
    // also makes one pass for each.
    for (const MemberLayout& m : kMembers)
        w.String(m.name);
    for (const MemberLayout& m : kMembers)
        w.U8(m.primitive == kList ? kSystemClass : kPrimitive);
    for (const MemberLayout& m : kMembers) {
        // The list is a class rather than a primitive, so its detail is a type name instead of a
        // one-byte code.
        if (m.primitive == kList) {
            w.String(kInt64ListTypeName);
        } else {
            w.U8(m.primitive);
        }
    }
    w.I32(kLibraryId);

    // From here on just the values follow, with no tags on the primitive ones. A value out of
    // order or of the wrong width would shift everything after it.
    w.I64(d.TotalTimePlayed.count());
    w.U8(d.reviewedAlready ? 1 : 0);
    w.F32(d.playerCoins);
    w.I32(d.levelLeftOffIndex);
    // An absent list is written as null and an empty one as a reference to a list with no entries,
    // so the two stay distinct after loading.
    if (d.boughtItems) {
        w.U8(kMemberReference);
        w.I32(kListId);
    } else {
        w.U8(kObjectNull);
    }
    w.I64(d.currentLegSkin);
    w.I64(d.currentBodySkin);
    w.I32(d.speedUpgradeLevel);
    w.F32(d.speedSliderValue);
    w.I32(d.stabilityUpgradeLevel);
    w.F32(d.stabilitySliderValue);
    w.I64(d.lastTimeDailyCoinCaseOpened);
    w.I64(d.lastTimeDailyCoinCaseOpenWithAdClaimed);
    w.I64(d.lastTimeBlueCaseOpenWithAdClaimed);

    // The list body follows the root object, which so far holds only its id. The list in turn
    // points to its array by id, and that comes last.
    if (d.boughtItems) {
        const Int64List& list = *d.boughtItems;
        w.U8(kSystemClassWithMembersAndTypes);
        w.I32(kListId);
        w.String(kInt64ListTypeName);
        w.I32(3);
        w.String("_items");
        w.String("_size");
        w.String("_version");
        // Three type bytes for _items, _size and _version, followed by their three primitive
        // codes, in the same order as the names.
        w.U8(kPrimitiveArray);
        w.U8(kPrimitive);
        w.U8(kPrimitive);
        w.U8(kInt64);
        w.U8(kInt32);
        w.U8(kInt32);
        w.U8(kMemberReference);
        w.I32(kArrayId);
        // Count() is stored apart from the array's length, which is Capacity(), so the list's
        // spare slots survive a round trip. The reader accepts a count up to the array's length.
        w.I32(list.Count());
        w.I32(list.Version());

        w.U8(kArraySinglePrimitive);
        w.I32(kArrayId);
        w.I32(list.Capacity());
        w.U8(kInt64);
        for (std::int64_t id : list.StoredItems())
            w.I64(id);
    }

    w.U8(kMessageEnd);
    // The move is needed to avoid a copy: bytes is a member of w, and returning a member does not
    // move it implicitly.
    return std::move(w.bytes);
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Limits that keep a hostile stream from costing more than a real save ever could.
constexpr std::uint32_t kMaxStringBytes = 4096;
// A class claiming more members is refused before any storage is set aside for them.
constexpr std::int32_t kMaxMembersPerClass = 1024;
constexpr std::size_t kMaxValues = 65536;  // member values over the whole stream
constexpr std::size_t kMaxObjects = 4096;  // objects, class descriptions and libraries
constexpr int kMaxNesting = 8;             // value-type objects written inside others

// One member of a class description read from the stream. The default kObject matters for the
// untyped class records: their members carry no type, so each value is read by the record tag in
// front of it.
struct MemberInfo {
    std::string name;
    std::uint8_t binaryType = kObject;
    std::uint8_t primitive = 0;  // for kPrimitive and kPrimitiveArray
};

// A class description, kept apart from the objects because several objects can share one through
// kClassWithId.
struct ClassInfo {
    std::string name;
    std::vector<MemberInfo> members;
};

// One member's value after parsing. Which fields hold something depends on kind: Primitive uses
// primitive and bits, Reference and Inline use id, and Null uses neither.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference, Inline };
    Kind kind = Kind::Null;
    std::uint8_t primitive = 0;
    std::uint64_t bits = 0;  // the primitive's bytes, little-endian (Decimal: not kept)
    std::int32_t id = 0;     // Reference: object id; Inline: index into classObjects
};

// A parsed object: info is an index into _classInfos, and values runs parallel to that
// description's members. An index stays valid when the table grows, where a pointer would not.
struct ClassObject {
    std::size_t info = 0;
    std::vector<Value> values;
};

// What an object id stands for. index leads into _classObjects for Class and into _int64Arrays for
// Int64Array; strings and other arrays are stored with 0, as their contents are not kept.
struct ObjectEntry {
    enum class Kind : std::uint8_t { Class, Int64Array, OtherArray, String };
    Kind kind = Kind::Class;
    std::size_t index = 0;
};

bool IsPrimitive(std::uint8_t p) {
    // Code 4 lies inside the range but belongs to no primitive type.
    return (p >= kBoolean && p <= kUInt64) && p != 4;
}

// Reads a stream front to back into tables and interprets nothing about GameData. Each reading
// step returns false on failure, and callers pass that straight up, so parsing ends at the first
// error. The accessors are meant for use after Parse has returned true.
class StreamParser {
  public:
    explicit StreamParser(std::span<const std::uint8_t> in) : _in(in) {}

    // Reads the header, then top-level records until the end marker. Bytes after the marker are
    // not looked at, while a stream that stops without one fails as truncated; an empty input
    // gives "offset 0: truncated".
    bool Parse() {
        std::uint8_t record = 0;
        if (!U8(record)) return false;
        if (record != kSerializationHeader) return Fail("not a binary object stream (no header)");
        std::int32_t headerId = 0, major = 0, minor = 0;
        if (!I32(_rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
        if (major != 1 || minor != 0) return Fail("unsupported stream version");

        for (;;) {
            if (!U8(record)) return false;
            switch (record) {
                case kMessageEnd:
                    return true;
                case kBinaryLibrary:
                    if (!Library()) return false;
                    break;
                case kClassWithId:
                case kSystemClassWithMembers:
                case kClassWithMembers:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes: {
                    // The index is needed by nested objects; a top-level object is found later
                    // through its id.
                    std::size_t index = 0;
                    if (!Class(record, 0, index)) return false;
                    break;
                }
                case kArraySinglePrimitive:
                    if (!PrimitiveArray()) return false;
                    break;
                case kBinaryObjectString:
                    if (!ObjectString()) return false;
                    break;
                default:
                    return Fail("unexpected record type " + std::to_string(record));
            }
        }
    }

    std::int32_t RootId() const { return _rootId; }
    const ObjectEntry* Find(std::int32_t id) const {
        auto it = _objects.find(id);
        return it == _objects.end() ? nullptr : &it->second;
    }
    const ClassObject& ClassAt(std::size_t i) const { return _classObjects[i]; }
    const ClassInfo& InfoOf(const ClassObject& o) const { return _classInfos[o.info]; }
    const std::vector<std::int64_t>& Int64ArrayAt(std::size_t i) const { return _int64Arrays[i]; }

    // Returns null when the class has no such member, which differs from a member whose value is
    // null. The names are searched in order, so members may stand in any order in the stream.
    const Value* Member(const ClassObject& o, std::string_view name) const {
        const ClassInfo& info = InfoOf(o);
        for (std::size_t i = 0; i < info.members.size(); ++i) {
            if (info.members[i].name == name) return &o.values[i];
        }
        return nullptr;
    }

    bool Fail(std::string message) {
        // The first message is kept, since later ones would only be consequences of it. The offset
        // is the position reached, which for a truncated item is where that item begins.
        if (_error.empty()) _error = "offset " + std::to_string(_pos) + ": " + std::move(message);
        return false;
    }
    const std::string& Error() const { return _error; }

  private:
    // Cannot wrap around, because _pos moves only in Take and only after the bytes were found to
    // be there.
    std::size_t Left() const { return _in.size() - _pos; }

    // Every read goes through here. On failure neither the position nor p changes; a request for 0
    // bytes succeeds even at the end of the input.
    bool Take(std::size_t n, const std::uint8_t*& p) {
        if (Left() < n) return Fail("truncated");
        p = _in.data() + _pos;
        _pos += n;
        return true;
    }
    bool U8(std::uint8_t& v) {
        const std::uint8_t* p = nullptr;
        if (!Take(1, p)) return false;
        v = *p;
        return true;
    }
    bool I32(std::int32_t& v) {
        const std::uint8_t* p = nullptr;
        if (!Take(4, p)) return false;
        std::memcpy(&v, p, 4);
        return true;
    }
    bool Count(std::int32_t& v, std::int32_t max, const char* what) {
        if (!I32(v)) return false;
        if (v < 0 || v > max) return Fail(std::string("bad ") + what);
        return true;
    }
    bool String(std::string& s) {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t b = 0;
            if (!U8(b)) return false;
            // The fifth byte may add just 4 bits to a 32-bit length. The mask also covers the
            // continuation bit, so the loop ends after five bytes at the latest.
            if (shift == 28 && (b & 0xF0) != 0) return Fail("bad string length");
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
        // Checked before the bytes are taken, so an oversized length is reported as such and not
        // as truncation.
        if (length > kMaxStringBytes) return Fail("string too long");
        const std::uint8_t* p = nullptr;
        if (!Take(length, p)) return false;
        s.assign(reinterpret_cast<const char*>(p), length);
        return true;
    }

    // Gives an object its id. A duplicate is an error, since a reference to it would be ambiguous.
    bool Register(std::int32_t id, ObjectEntry entry) {
        if (_objects.size() >= kMaxObjects) return Fail("too many objects");
        if (!_objects.emplace(id, entry).second) return Fail("object id used twice");
        return true;
    }

    // Steps over a library record. Neither its name nor its id is kept, so the assembly a class
    // claims to come from plays no part in decoding.
    bool Library() {
        std::int32_t id = 0;
        std::string name;
        if (!I32(id) || !String(name)) return false;
        if (++_libraryCount > kMaxObjects) return Fail("too many libraries");
        return true;
    }

    bool ObjectString() {
        std::int32_t id = 0;
        std::string text;
        if (!I32(id) || !String(text)) return false;
        return Register(id, {ObjectEntry::Kind::String, 0});
    }

    // A class record; the record byte has been read.
    bool Class(std::uint8_t record, int depth, std::size_t& index) {
        std::int32_t objectId = 0;
        std::size_t infoIndex = 0;
        // This form has no description of its own: it names an earlier object by id and reuses
        // that object's member names and types.
        if (record == kClassWithId) {
            std::int32_t metadataId = 0;
            if (!I32(objectId) || !I32(metadataId)) return false;
            auto it = _infoByObjectId.find(metadataId);
            if (it == _infoByObjectId.end()) return Fail("class refers to an unknown description");
            infoIndex = it->second;
        } else {
            ClassInfo info;
            std::int32_t count = 0;
            if (!I32(objectId) || !String(info.name)) return false;
            if (!Count(count, kMaxMembersPerClass, "member count")) return false;
            // Each member name takes at least its one length byte, so a count above the bytes left
            // cannot be honest. Testing it here avoids sizing the vector for nothing.
            if (static_cast<std::size_t>(count) > Left()) return Fail("truncated");
            info.members.resize(static_cast<std::size_t>(count));
            for (MemberInfo& m : info.members) {
                if (!String(m.name)) return false;
            }
            // Only these two forms carry member types; the others leave each member at kObject.
            bool typed =
                record == kClassWithMembersAndTypes || record == kSystemClassWithMembersAndTypes;
            if (typed) {
                for (MemberInfo& m : info.members) {
                    if (!U8(m.binaryType)) return false;
                    if (m.binaryType > kPrimitiveArray) return Fail("bad member type");
                }
                for (MemberInfo& m : info.members) {
                    if (!TypeDetail(m)) return false;
                }
            }
            // The system class forms have no library id, so reading one for them would swallow the
            // first four bytes of the values.
            if (record == kClassWithMembersAndTypes || record == kClassWithMembers) {
                std::int32_t libraryId = 0;
                if (!I32(libraryId)) return false;
            }
            if (_classInfos.size() >= kMaxObjects) return Fail("too many class descriptions");
            infoIndex = _classInfos.size();
            _classInfos.push_back(std::move(info));
        }

        index = _classObjects.size();
        // The id and the slot are taken before the values are read. Nested objects then get later
        // slots, and an object reusing this description can already find it.
        if (!Register(objectId, {ObjectEntry::Kind::Class, index})) return false;
        _infoByObjectId[objectId] = infoIndex;
        _classObjects.push_back({infoIndex, {}});

        std::size_t memberCount = _classInfos[infoIndex].members.size();
        // The total is limited before the vector is allocated, because a short kClassWithId record
        // can call for up to 1024 values each time it appears.
        if (_valueCount + memberCount > kMaxValues) return Fail("too many member values");
        _valueCount += memberCount;
        std::vector<Value> values(memberCount);
        for (std::size_t i = 0; i < memberCount; ++i) {
            // Copied: parsing a nested object may grow _classInfos.
            MemberInfo member = _classInfos[infoIndex].members[i];
            if (!MemberValue(member, depth, values[i])) return false;
        }
        // Values are gathered in a local vector and stored by index at the end: a nested object
        // may have grown _classObjects, which would leave a reference taken earlier dangling.
        _classObjects[index].values = std::move(values);
        return true;
    }

    // Reads the detail that belongs to a member's type byte. Class names are read just to move
    // past them; the primitive code is kept, because values of that type are untagged.
    bool TypeDetail(MemberInfo& m) {
        std::string ignored;
        std::int32_t libraryId = 0;
        switch (m.binaryType) {
            case kPrimitive:
            case kPrimitiveArray:
                if (!U8(m.primitive)) return false;
                if (!IsPrimitive(m.primitive)) return Fail("bad primitive type");
                return true;
            case kSystemClass:
                return String(ignored);
            case kClass:
                return String(ignored) && I32(libraryId);
            default:
                return true;
        }
    }

    bool MemberValue(const MemberInfo& m, int depth, Value& out) {
        // A declared primitive has no record tag, so its bytes follow directly. Any other member
        // starts with a tag that tells what is there.
        if (m.binaryType == kPrimitive) return PrimitiveValue(m.primitive, out);
        for (;;) {
            std::uint8_t record = 0;
            if (!U8(record)) return false;
            switch (record) {
                case kBinaryLibrary:
                    // Written just before the first object that needs it.
                    if (!Library()) return false;
                    // A library record is not the value itself, so the loop goes on to the next
                    // tag.
                    continue;
                case kObjectNull:
                    out.kind = Value::Kind::Null;
                    return true;
                case kMemberReference:
                    out.kind = Value::Kind::Reference;
                    // The id is not looked up yet, as its object may come later in the stream.
                    return I32(out.id);
                case kBinaryObjectString: {
                    std::int32_t id = 0;
                    std::string text;
                    if (!I32(id) || !String(text)) return false;
                    // A string written in place is treated like a reference to it, and its text is
                    // dropped.
                    out.kind = Value::Kind::Reference;
                    out.id = id;
                    return Register(id, {ObjectEntry::Kind::String, 0});
                }
                case kMemberPrimitiveTyped: {
                    std::uint8_t primitive = 0;
                    if (!U8(primitive)) return false;
                    if (!IsPrimitive(primitive)) return Fail("bad primitive type");
                    // The tag brings its own type code, which is how a primitive can sit in a
                    // member declared as an object.
                    return PrimitiveValue(primitive, out);
                }
                case kClassWithId:
                case kSystemClassWithMembers:
                case kClassWithMembers:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes: {
                    // A value-type object written in place.
                    if (depth + 1 > kMaxNesting) return Fail("objects nested too deep");
                    std::size_t index = 0;
                    if (!Class(record, depth + 1, index)) return false;
                    out.kind = Value::Kind::Inline;
                    out.id = static_cast<std::int32_t>(index);
                    return true;
                }
                default:
                    return Fail("unexpected record type " + std::to_string(record) +
                                " in a member value");
            }
        }
    }

    // Reads one primitive by its code. Char and Decimal have variable lengths and are only stepped
    // over, leaving bits at 0.
    bool PrimitiveValue(std::uint8_t primitive, Value& out) {
        out.kind = Value::Kind::Primitive;
        out.primitive = primitive;
        // Cleared first because fewer than 8 bytes may be copied in; the rest must be zero for a
        // test such as bits != 0 to hold.
        out.bits = 0;
        std::size_t size = 0;
        switch (primitive) {
            case kBoolean:
            case kByte:
            case kSByte:
                size = 1;
                break;
            case kInt16:
            case kUInt16:
                size = 2;
                break;
            case kInt32:
            case kUInt32:
            case kSingle:
                size = 4;
                break;
            case kInt64:
            case kUInt64:
            case kDouble:
            case kTimeSpan:
            case kDateTime:
                size = 8;
                break;
            case kChar: {
                // One UTF-8 encoded character.
                std::uint8_t lead = 0;
                if (!U8(lead)) return false;
                // The lead byte gives the number of bytes that follow: 0x41 has none, 0xC3 one,
                // 0xE2 two and 0xF0 three.
                std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
                const std::uint8_t* p = nullptr;
                return Take(extra, p);
            }
            case kDecimal: {
                std::string text;
                return String(text);
            }
            default:
                return Fail("bad primitive type");
        }
        const std::uint8_t* p = nullptr;
        if (!Take(size, p)) return false;
        std::memcpy(&out.bits, p, size);
        return true;
    }

    bool PrimitiveArray() {
        std::int32_t id = 0;
        std::int32_t length = 0;
        std::uint8_t primitive = 0;
        if (!I32(id) || !I32(length) || !U8(primitive)) return false;
        if (length < 0) return Fail("bad array length");
        if (!IsPrimitive(primitive)) return Fail("bad primitive type");
        // Every element takes at least one byte, so a length past the bytes left is a lie.
        if (static_cast<std::size_t>(length) > Left()) return Fail("truncated");
        // Int64 arrays are the kind the skin list needs, so their elements are kept. Other arrays
        // are read element by element to reach the record after them.
        if (primitive == kInt64) {
            std::size_t bytes = static_cast<std::size_t>(length) * 8;
            const std::uint8_t* p = nullptr;
            if (!Take(bytes, p)) return false;
            std::vector<std::int64_t> items(static_cast<std::size_t>(length));
            // An empty vector's data() may be null, which memcpy must not be given even for 0
            // bytes.
            if (bytes != 0) std::memcpy(items.data(), p, bytes);
            // The size before the push is the slot the array is about to take.
            if (!Register(id, {ObjectEntry::Kind::Int64Array, _int64Arrays.size()})) return false;
            _int64Arrays.push_back(std::move(items));
            return true;
        }
        Value ignored;
        for (std::int32_t i = 0; i < length; ++i) {
            if (!PrimitiveValue(primitive, ignored)) return false;
        }
        return Register(id, {ObjectEntry::Kind::OtherArray, 0});
    }

    std::span<const std::uint8_t> _in;
    std::size_t _pos = 0;
    std::string _error;
    std::int32_t _rootId = 0;
    std::size_t _valueCount = 0;
    std::size_t _libraryCount = 0;
    std::vector<ClassInfo> _classInfos;
    std::vector<ClassObject> _classObjects;
    std::vector<std::vector<std::int64_t>> _int64Arrays;
    std::unordered_map<std::int32_t, ObjectEntry> _objects;
    // Maps each class object's id to its description, including objects that borrowed theirs, so a
    // later kClassWithId may name any of them.
    std::unordered_map<std::int32_t, std::size_t> _infoByObjectId;
};

bool IsGameDataClassName(std::string_view name) {
    constexpr std::string_view kName = "GameData";
    if (name == kName) return true;
    // Accepts a namespace in front: "Save.GameData" passes, while "MyGameData" fails because the
    // character before the name is not a dot.
    return name.size() > kName.size() && name.ends_with(kName) &&
           name[name.size() - kName.size() - 1] == '.';
}

template <typename T>
T BitsAs(const Value& v) {
    T out;
    std::memcpy(&out, &v.bits, sizeof out);
    return out;
}

// Reads the list of owned skins from the member value. Returns why it is not such a list, or
// an empty text when it is one (or is absent).
std::string ReadList(const StreamParser& p, const Value& v, std::optional<Int64List>& out) {
    if (v.kind == Value::Kind::Null) {
        out.reset();
        return {};
    }
    const ClassObject* list = nullptr;
    if (v.kind == Value::Kind::Reference) {
        const ObjectEntry* e = p.Find(v.id);
        if (e == nullptr) return "boughtItems refers to a missing object";
        if (e->kind != ObjectEntry::Kind::Class) return "boughtItems is not a list";
        list = &p.ClassAt(e->index);
    } else if (v.kind == Value::Kind::Inline) {
        // For an object written in place, id is already a slot in _classObjects and must not go
        // through Find.
        list = &p.ClassAt(static_cast<std::size_t>(v.id));
    } else {
        return "boughtItems is not a list";
    }

    const Value* items = p.Member(*list, "_items");
    const Value* size = p.Member(*list, "_size");
    const Value* version = p.Member(*list, "_version");
    if (items == nullptr || size == nullptr) return "boughtItems lacks _items or _size";
    if (size->kind != Value::Kind::Primitive || size->primitive != kInt32) {
        return "boughtItems._size is not an Int32";
    }
    std::int32_t count = BitsAs<std::int32_t>(*size);
    std::int32_t modifications = 0;
    // _version may be missing and then counts as 0, but if present it has to be an Int32.
    if (version != nullptr) {
        if (version->kind != Value::Kind::Primitive || version->primitive != kInt32) {
            return "boughtItems._version is not an Int32";
        }
        modifications = BitsAs<std::int32_t>(*version);
    }

    std::vector<std::int64_t> array;
    if (items->kind == Value::Kind::Reference) {
        const ObjectEntry* e = p.Find(items->id);
        if (e == nullptr || e->kind != ObjectEntry::Kind::Int64Array) {
            return "boughtItems._items is not an Int64 array";
        }
        // A copy, because the parser is const here; the copy is then moved into the list.
        array = p.Int64ArrayAt(e->index);
    } else if (items->kind != Value::Kind::Null) {
        return "boughtItems._items is not an Int64 array";
    }
    // A null _items leaves the array empty, so only a count of 0 passes with it. With 4 stored
    // slots, a count of 3 leaves one spare and 5 is an error.
    if (count < 0 || static_cast<std::size_t>(count) > array.size()) {
        return "boughtItems._size is outside its array";
    }
    out = Int64List::FromStoredState(std::move(array), count, modifications);
    return {};
}

}  // namespace

// Yields either data or an error text, never a partly filled record: data is set on the last step,
// after all members have passed. The number values are taken as stored, without range checks.
GameDataDecodeResult DecodeGameData(std::span<const std::uint8_t> bytes) {
    GameDataDecodeResult result;
    // Tested before parsing, so an oversized input costs no work.
    if (bytes.size() > kMaxGameDataBytes) {
        result.error = "larger than " + std::to_string(kMaxGameDataBytes) + " bytes";
        return result;
    }
    StreamParser parser(bytes);
    if (!parser.Parse()) {
        result.error = parser.Error();
        return result;
    }

    const ObjectEntry* root = parser.Find(parser.RootId());
    if (root == nullptr) return {std::nullopt, "the root object is missing"};
    if (root->kind != ObjectEntry::Kind::Class) return {std::nullopt, "the root is not a GameData"};
    const ClassObject& object = parser.ClassAt(root->index);
    if (!IsGameDataClassName(parser.InfoOf(object).name)) {
        return {std::nullopt,
                "the root is a \"" + parser.InfoOf(object).name + "\", not a GameData"};
    }

    GameData d;
    // These point into the parser's tables, so the parser has to outlive them and must not parse
    // again.
    std::array<const Value*, kMembers.size()> values{};
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        values[i] = parser.Member(object, kMembers[i].name);
        if (values[i] == nullptr) {
            return {std::nullopt, "GameData lacks the member " + std::string(kMembers[i].name)};
        }
        // The list is exempt because it is no primitive; ReadList checks its shape. For the others
        // the code must match exactly, so an Int32 is not accepted where an Int64 is expected.
        // Extra members in the stream are ignored.
        if (kMembers[i].primitive != kList && (values[i]->kind != Value::Kind::Primitive ||
                                               values[i]->primitive != kMembers[i].primitive)) {
            return {std::nullopt,
                    "GameData." + std::string(kMembers[i].name) + " has the wrong type"};
        }
    }
    d.TotalTimePlayed = TimeSpan{BitsAs<std::int64_t>(*values[0])};
    // Any byte other than 0 counts as true.
    d.reviewedAlready = values[1]->bits != 0;
    d.playerCoins = BitsAs<float>(*values[2]);
    d.levelLeftOffIndex = BitsAs<std::int32_t>(*values[3]);
    if (std::string why = ReadList(parser, *values[4], d.boughtItems); !why.empty()) {
        return {std::nullopt, why};
    }
    d.currentLegSkin = BitsAs<std::int64_t>(*values[5]);
    d.currentBodySkin = BitsAs<std::int64_t>(*values[6]);
    d.speedUpgradeLevel = BitsAs<std::int32_t>(*values[7]);
    d.speedSliderValue = BitsAs<float>(*values[8]);
    d.stabilityUpgradeLevel = BitsAs<std::int32_t>(*values[9]);
    d.stabilitySliderValue = BitsAs<float>(*values[10]);
    d.lastTimeDailyCoinCaseOpened = BitsAs<std::int64_t>(*values[11]);
    d.lastTimeDailyCoinCaseOpenWithAdClaimed = BitsAs<std::int64_t>(*values[12]);
    d.lastTimeBlueCaseOpenWithAdClaimed = BitsAs<std::int64_t>(*values[13]);
    result.data = std::move(d);
    return result;
}
