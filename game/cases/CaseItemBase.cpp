#include "game/cases/CaseItemBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Orvanth::CaseOpeningToolkit::Base {

engine::GameObject* CaseItemBase::Instantiate(engine::Transform& parent) const {
    if (!itemTemplate) return nullptr;
    engine::GameObject* copy =
        parent.gameObject().world().Instantiate(itemTemplate, std::nullopt, std::nullopt, &parent);
    // A card takes the strip's scale: the canvas scales the strip, not each card.
    copy->transform().SetLocalScale(glm::vec3(1.0f));
    return copy;
}

void CaseItemBase::CopyFieldsTo(CaseItemBase& to) const {
    to.itemId = itemId;
    to.itemIcon = itemIcon;
    to.itemName = itemName;
    to.itemValue = itemValue;
    to.itemTemplate = itemTemplate;
    to.probabilityInheritedFromGroup_ = probabilityInheritedFromGroup_;
}

}  // namespace Orvanth::CaseOpeningToolkit::Base
