// libFuzzer target for the save-file reader: any bytes must give a record or an error, never a
// crash, and a record that decodes must survive being written and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/data/GameDataFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameDataDecodeResult decoded = DecodeGameData(std::span(data, size));
    if (decoded.data.has_value() == !decoded.error.empty()) __builtin_trap();
    if (!decoded) return 0;

    std::vector<std::uint8_t> bytes = GameDataToBytes(*decoded.data);
    GameDataDecodeResult again = DecodeGameData(bytes);
    if (!again || GameDataToBytes(*again.data) != bytes) __builtin_trap();
    return 0;
}
