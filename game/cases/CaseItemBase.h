#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {
class Texture2D;
class Transform;
class GameObject;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Base {

// An item's picture: a texture, or a plain swatch of the colour when there is none. The colour
// also tints the texture.
struct ItemIcon {
    std::shared_ptr<engine::Texture2D> texture;
    glm::vec4 color{1.0f};
};

// One thing a case can hold. The case's configuration keeps one template item per entry (not
// in any scene); the strip shows copies of it, made from itemTemplate, each with a copy of this
// component on its card.
class CaseItemBase : public engine::Component {
  public:
    // Catalogue id; for a skin, its id in the skin catalogue (what claiming adds to the owned
    // list).
    std::int64_t itemId = 0;
    // The picture on the item's card; the claim panel shows the same.
    ItemIcon itemIcon;
    std::string itemName;
    // Coins paid when the item is sold.
    std::int32_t itemValue = 0;
    // The recipe of the item's card on the strip; its root carries a copy of this item.
    engine::Template itemTemplate;

    // The share in percent of the group the last BuildItemList listed the item under.
    float ProbabilityInheritedFromGroup() const { return probabilityInheritedFromGroup_; }
    void SetProbabilityInheritedFromGroup(float value) { probabilityInheritedFromGroup_ = value; }

    // Prepares a strip copy for display, right after it was made.
    virtual void Setup() {}

    // Adds a copy of this item (its kind and fields) to an object; the card builders call it.
    virtual CaseItemBase* CopyOnto(engine::GameObject& object) const = 0;

    // Makes a card from itemTemplate under parent; nullptr when the item has no template.
    engine::GameObject* Instantiate(engine::Transform& parent) const;

  protected:
    void CopyFieldsTo(CaseItemBase& to) const;

  private:
    float probabilityInheritedFromGroup_ = 0.0f;
};

}  // namespace Orvanth::CaseOpeningToolkit::Base
