/*
 * Reads the collision layers and writes them into a physics world. ParsePhysics fills the layer
 * list first, because the ignored pairs and the walker's layer are given by name and resolved to
 * indices through LayerNamed. ApplyTo then works with those numbers alone.
 */
#include "game/content/PhysicsContent.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "game/content/ContentLoader.h"

using nlohmann::json;

// A layer's number is its position in the list, so reordering the names renumbers the layers. The
// match is exact, including case.
int PhysicsContent::LayerNamed(const std::string& name) const {
    auto it = std::find(layers.begin(), layers.end(), name);
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

void PhysicsContent::ApplyTo(engine::PhysicsWorld& physics) const {
    // Resets the whole matrix first, unnamed layers included, so pairs ignored by earlier settings
    // do not linger. Starting b at a visits each pair once, a layer with itself included.
    for (int a = 0; a < engine::PhysicsWorld::kLayerCount; ++a)
        for (int b = a; b < engine::PhysicsWorld::kLayerCount; ++b)
            physics.SetLayersCollide(a, b, true);
    for (const auto& [a, b] : ignore)
        physics.SetLayersCollide(a, b, false);
}

PhysicsContent ParsePhysics(const std::string& text, const std::string& name) {
    // The shared parser: also numbers past a double and nesting without end are one-line errors.
    json doc = ParseContentJson(text, name);
    // Throws on each call, so the code after a failed check can rely on what was checked.
    auto fail = [&](const std::string& field, const std::string& problem) {
        throw ContentError(name, field, problem);
    };
    if (!doc.is_object()) fail("", "must hold a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "about" && it.key() != "layers" && it.key() != "ignore" &&
            it.key() != "walkerLayer")
            fail(it.key(), "is not a known field");
    PhysicsContent c;
    // Drops the built-in "Default" entry; otherwise a file that names "Default" would be refused
    // as a repeat, and other names would start at 1.
    c.layers.clear();
    if (!doc.contains("layers")) fail("layers", "is missing");
    const json& layers = doc["layers"];
    if (!layers.is_array() || layers.empty()) fail("layers", "must be a list of layer names");
    if (layers.size() > static_cast<size_t>(engine::PhysicsWorld::kLayerCount))
        fail("layers", fmt::format("holds at most {} layers (has {})",
                                   engine::PhysicsWorld::kLayerCount, layers.size()));
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string field = fmt::format("layers[{}]", i);
        if (!layers[i].is_string() || layers[i].get<std::string>().empty())
            fail(field, "must be a layer name");
        const std::string layer = layers[i].get<std::string>();
        // The list holds just the names before this one, so a hit means a repeat, which would
        // leave the later layer unreachable by name.
        if (c.LayerNamed(layer) >= 0) fail(field, "names \"" + layer + "\" a second time");
        c.layers.push_back(layer);
    }
    // A layer by name, for the fields that refer to one.
    auto layerAt = [&](const json& v, const std::string& field) {
        // A value that is not a string and an unknown name both become -1 and share one error.
        const int l = v.is_string() ? c.LayerNamed(v.get<std::string>()) : -1;
        if (l < 0) fail(field, "must name one of the layers (is " + v.dump() + ")");
        return l;
    };
    if (doc.contains("ignore")) {
        const json& ignore = doc["ignore"];
        if (!ignore.is_array()) fail("ignore", "must be a list of pairs of layer names");
        for (size_t i = 0; i < ignore.size(); ++i) {
            const std::string field = fmt::format("ignore[{}]", i);
            if (!ignore[i].is_array() || ignore[i].size() != 2)
                fail(field, "must be a pair of layer names");
            // The two names may be equal: with layers ["Default", "Walker"], the pair ["Walker",
            // "Walker"] becomes (1, 1) and lets walkers' parts pass through each other.
            c.ignore.emplace_back(layerAt(ignore[i][0], field + "[0]"),
                                  layerAt(ignore[i][1], field + "[1]"));
        }
    }
    if (doc.contains("walkerLayer")) c.walkerLayer = layerAt(doc["walkerLayer"], "walkerLayer");
    return c;
}
