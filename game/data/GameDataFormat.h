#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/GameData.h"

// The save file's format: the [MS-NRBF] binary object stream of one GameData object, byte for
// byte as the .NET binary object serializer writes it, so that save files move freely between
// this game and the records the serializer makes.
//
// Records written, in order: the stream header (root object 1); the library record of the game's
// code library (id 2); the class record "GameData" with its 14 members, their types and values;
// when the list of owned skins is present, the list object (id 3, a system class with the members
// _items, _size and _version) and its Int64 array (id 4); the message end.

// Name written in the library record.
inline constexpr std::string_view kGameDataLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Type name written for the list of owned skin ids.
inline constexpr std::string_view kInt64ListTypeName =
    "System.Collections.Generic.List`1[[System.Int64, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// Inputs longer than this are refused unread. A record with a thousand skins takes under 9 KiB.
inline constexpr std::size_t kMaxGameDataBytes = 1u << 20;

// The largest capacity of the list of owned skins whose record still fits in kMaxGameDataBytes
// (the rest of a record takes well under 4 KiB).
inline constexpr std::int32_t kMaxStoredListCapacity = (kMaxGameDataBytes - 4096) / 8;

// Serializes the record. The list is written with its stored capacity and counter.
std::vector<std::uint8_t> GameDataToBytes(const GameData& data);

// The outcome of decoding: the record, or the reason it could not be read.
struct GameDataDecodeResult {
    std::optional<GameData> data;
    // Empty on success; otherwise where and why decoding stopped, e.g. "offset 17: ...".
    std::string error;

    explicit operator bool() const { return data.has_value(); }
};

// Decodes a stream whose root object is a class named "GameData" with the record's members,
// whatever the library name and the list's type-name text; the list keeps the first _size items
// of its array. Safe on any input: lengths and counts are checked against the bytes left and
// fixed limits, nesting is bounded, and anything that is not such a record gives an error.
GameDataDecodeResult DecodeGameData(std::span<const std::uint8_t> bytes);

// DecodeGameData without the reason.
inline std::optional<GameData> GameDataFromBytes(std::span<const std::uint8_t> bytes) {
    return DecodeGameData(bytes).data;
}
