/*
 * Turns the item ids in the live save data into the leg and body skins a walker wears. Each getter
 * reads the record anew, looks the id up in the item table and falls back to its default skin, so
 * a changed choice shows at the next request.
 */
#include "game/walker/DWalkerItemLoadout.h"

#include "engine/core/GameObject.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"
#include "game/walker/DWalker.h"

namespace {

// The item with this id when it is of kind T.
template <typename T>
std::shared_ptr<T> ItemOfKind(const ItemTable* table, std::int64_t id) {
    // An unknown id or an item of another kind also ends as null, since the cast passes null on.
    if (!table) return nullptr;
    return std::dynamic_pointer_cast<T>(table->GetItemById(id));
}

const GameData* LiveRecord() {
    GameManager* gm = GameManager::Instance;
    const PersistentData* data = gm ? gm->PersistentData.Get() : nullptr;
    return data ? &data->liveSaveData : nullptr;
}

}  // namespace

void DWalkerItemLoadout::OnFirstFrame() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->Refs) gm->Refs->PlayerLoadout.Reset(this);
    _dWalker.Reset(gameObject().GetComponent<::DWalker>());
}

// If the saved id belongs to a body skin, the cast fails and defaultLeg is returned.
std::shared_ptr<LegSkin> DWalkerItemLoadout::GetLegSkin() const {
    const GameData* record = LiveRecord();
    if (record)
        if (auto skin = ItemOfKind<LegSkin>(itemTable.get(), record->currentLegSkin)) return skin;
    return defaultLeg;
}

std::shared_ptr<BodySkin> DWalkerItemLoadout::GetBodySkin() const {
    const GameData* record = LiveRecord();
    if (record)
        if (auto skin = ItemOfKind<BodySkin>(itemTable.get(), record->currentBodySkin)) return skin;
    return defaultBody;
}
