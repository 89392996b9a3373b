#pragma once

#include "engine/core/GameObject.h"
#include "game/cases/CaseItemBase.h"

namespace Orvanth::CaseOpeningToolkit::Demo {

// A skin in a skin case; itemId is the skin's catalogue id.
class CaseSkinItem : public Base::CaseItemBase {
  public:
    CaseItemBase* CopyOnto(engine::GameObject& object) const override {
        auto* copy = object.AddComponent<CaseSkinItem>();
        CopyFieldsTo(*copy);
        return copy;
    }
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo
