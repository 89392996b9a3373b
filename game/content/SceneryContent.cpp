/*
 * Reads a level's scenery list and refuses objects that would stand between the camera and the
 * walkers. An entry is read completely before its placement is tested, because the near edge
 * depends on kind, position and size together. The first bad entry ends the whole read.
 */
#include "game/content/SceneryContent.h"

#include <fmt/format.h>

#include "game/content/ContentField.h"

namespace {

using Kind = SceneryItemContent::Kind;

struct KindName {
    const char* name;
    Kind kind;
};
// ReadKind's error text spells out these names again, so a new kind has to be added in both
// places.
constexpr KindName kKinds[] = {{"hill", Kind::Hill},
                               {"field", Kind::Field},
                               {"tree", Kind::Tree},
                               {"cloud", Kind::Cloud},
                               {"arch", Kind::Arch}};

Kind ReadKind(const contentfield::Field& f) {
    const std::string s = f.String();
    for (const KindName& k : kKinds)
        if (s == k.name) return k.kind;
    f.Fail("names no known scenery (is \"" + s + "\"; known: hill, field, tree, cloud, arch)");
}

// The nearest z (towards the camera) the object reaches on the ground: an arch's post stands
// at its position, everything else spans its size around it.
float NearEdge(const SceneryItemContent& item) {
    // An arch's size.z is the reach of its beam, so the post's thickness in size.x counts instead.
    // An arch at z 12 with size (1, 6, 12) reaches 11.5 and passes; a tree at z 12 with depth 5
    // reaches 9.5 and is refused.
    const float halfDepth = (item.kind == Kind::Arch ? item.size.x : item.size.z) * 0.5f;
    return item.position.z - halfDepth;
}

}  // namespace

std::vector<SceneryItemContent> ReadScenery(const contentfield::Field& list) {
    if (list.Size() > kMaxSceneryItems)
        list.Fail(
            fmt::format("must hold at most {} objects (has {})", kMaxSceneryItems, list.Size()));
    std::vector<SceneryItemContent> items;
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const contentfield::Field f = list.At(i);
        f.OnlyKeys({"kind", "position", "size", "color"});
        SceneryItemContent item;
        item.kind = ReadKind(f["kind"]);
        item.position = f["position"].Vec3();
        item.size = f["size"].Size3();
        item.color = f["color"].Vec<4>(0.0f, 1.0f);
        // An edge exactly on the line passes. The error is pinned to the z element of the
        // position, although a large size can be the cause.
        if (NearEdge(item) < kSceneryFarSide)
            f["position"].At(2).Fail(fmt::format(
                "puts the object in front of z {} (reaches z {}), between the camera and the "
                "walkers",
                kSceneryFarSide, NearEdge(item)));
        // Only for an arch is size.y the height of a beam over the lanes, so other kinds may be
        // lower.
        if (item.kind == Kind::Arch && item.size.y < kArchMinHeight)
            f["size"].At(1).Fail(fmt::format("must be at least {} to clear the walkers (is {})",
                                             kArchMinHeight, item.size.y));
        items.push_back(item);
    }
    return items;
}
