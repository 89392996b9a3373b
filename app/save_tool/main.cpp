// inkstride-save: looks into and writes the game's save files.
//
//   inkstride-save dump FILE         prints the record in FILE as JSON
//   inkstride-save check FILE        says whether FILE decodes as a save record
//   inkstride-save write JSON FILE   writes the record in the JSON file (or - for standard
//                                    input) to FILE, replacing FILE atomically
//
// Exit status: 0 done, 1 the input could not be read or decoded, 2 wrong usage.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/AtomicFile.h"
#include "game/data/GameDataFormat.h"
#include "game/data/GameDataJson.h"

namespace {

int Usage() {
    std::cerr << "usage: inkstride-save dump FILE\n"
                 "       inkstride-save check FILE\n"
                 "       inkstride-save write JSON FILE\n";
    return 2;
}

// Reads and decodes a save file; prints the reason to stderr when it cannot.
std::optional<GameData> Load(const std::string& path, std::size_t* size = nullptr) {
    engine::FileReadResult read = engine::ReadWholeFile(path, kMaxGameDataBytes);
    if (read.status != engine::FileReadStatus::Ok) {
        std::cerr << "inkstride-save: " << read.error << '\n';
        return std::nullopt;
    }
    GameDataDecodeResult decoded = DecodeGameData(read.bytes);
    if (!decoded) {
        std::cerr << "inkstride-save: " << path << " does not decode: " << decoded.error << '\n';
        return std::nullopt;
    }
    if (size) *size = read.bytes.size();
    return decoded.data;
}

int Dump(const std::string& path) {
    std::optional<GameData> data = Load(path);
    if (!data) return 1;
    std::cout << GameDataToJson(*data).dump(2) << '\n';
    return 0;
}

int Check(const std::string& path) {
    std::size_t size = 0;
    std::optional<GameData> data = Load(path, &size);
    if (!data) return 1;
    std::cout << path << ": a save record (" << size << " bytes, "
              << (data->boughtItems ? std::to_string(data->boughtItems->Count()) + " skins owned"
                                    : std::string("no skin list"))
              << ")\n";
    return 0;
}

int Write(const std::string& jsonPath, const std::string& path) {
    std::string text;
    if (jsonPath == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        engine::FileReadResult read = engine::ReadWholeFile(jsonPath, 16u << 20);
        if (read.status != engine::FileReadStatus::Ok) {
            std::cerr << "inkstride-save: " << read.error << '\n';
            return 1;
        }
        text.assign(read.bytes.begin(), read.bytes.end());
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        std::cerr << "inkstride-save: " << jsonPath << " is not valid JSON\n";
        return 1;
    }
    GameData data;
    std::string error;
    if (!GameDataFromJson(json, data, error)) {
        std::cerr << "inkstride-save: " << jsonPath << ": " << error << '\n';
        return 1;
    }
    std::vector<std::uint8_t> bytes = GameDataToBytes(data);
    // Nothing is written that the game would refuse to read.
    if (GameDataDecodeResult check = DecodeGameData(bytes); !check) {
        std::cerr << "inkstride-save: " << jsonPath
                  << ": the game could not read this record back (" << check.error
                  << "); nothing was written\n";
        return 1;
    }
    if (!engine::WriteFileAtomically(path, bytes, &error)) {
        std::cerr << "inkstride-save: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string_view command = argv[1];
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    if (command == "write" && argc == 4) return Write(argv[2], argv[3]);
    return Usage();
}
