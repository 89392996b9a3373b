/*
 * Parses the menu addresses and stops with a ContentError at the first problem. Unknown keys are
 * looked for before either address is read, so a misspelt key is reported under its own name and
 * not as a missing field.
 */
#include "game/content/MenusContent.h"

#include <nlohmann/json.hpp>

#include "engine/platform/OpenUrl.h"
#include "game/content/ContentLoader.h"

using nlohmann::json;

MenuLinks ParseMenus(const std::string& text, const std::string& name) {
    // With exceptions off, a syntax error yields a discarded value, which the next line turns into
    // a ContentError.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) throw ContentError(name, "", "is not valid JSON");
    if (!doc.is_object()) throw ContentError(name, "", "must hold a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "about" && it.key() != "reviewURL" && it.key() != "otherGamesURL")
            throw ContentError(name, it.key(), "is not a known field");
    // Both addresses are required. The tests run from absent to wrong type to unusable, because
    // get<std::string>() needs a string.
    auto address = [&](const char* field) {
        auto it = doc.find(field);
        if (it == doc.end()) throw ContentError(name, field, "is missing");
        if (!it->is_string()) throw ContentError(name, field, "must be a text");
        const std::string value = it->get<std::string>();
        if (!engine::IsOpenableUrl(value))
            throw ContentError(
                name, field,
                "must be a web address with a scheme such as https: (is \"" + value + "\")");
        return value;
    };
    MenuLinks links;
    links.reviewURL = address("reviewURL");
    links.otherGamesURL = address("otherGamesURL");
    return links;
}
