#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class DWalker;
class ItemTable;
class LegSkin;
class BodySkin;

// Resolves the leg and body skins the player has equipped, falling back to the
// defaults when nothing valid is equipped. Sits on the player's walker.
class DWalkerItemLoadout : public engine::Component {
  public:
    // The walker on the same object (set on the first frame).
    ::DWalker* DWalker() const { return _dWalker.Get(); }

    // The equipped leg skin, or the default one when the equipped id is 0, not in
    // the catalogue or not a leg skin.
    std::shared_ptr<LegSkin> GetLegSkin() const;
    // The same for the body skin.
    std::shared_ptr<BodySkin> GetBodySkin() const;

    // Enters itself as Refs.PlayerLoadout.
    void OnFirstFrame() override;

  private:
    friend struct WalkerBuilder;
    friend struct DWalkerItemLoadoutTestAccess;

    engine::Ref<::DWalker> _dWalker;
    std::shared_ptr<const ItemTable> itemTable;
    std::shared_ptr<LegSkin> defaultLeg;
    std::shared_ptr<BodySkin> defaultBody;
};
