#pragma once

#include "engine/core/Ref.h"

namespace engine {
class World;
class Transform;
class GameObject;
}  // namespace engine
struct CasesContent;
class ItemTable;
class ChestController;
namespace Orvanth::CaseOpeningToolkit::Demo {
class CoinCaseController;
class BlueCaseController;
}  // namespace Orvanth::CaseOpeningToolkit::Demo
namespace Orvanth::CaseOpeningToolkit::Demo::UI {
class CaseOpeningScreenUI;
}

// What BuildCaseScreen made, for the level screen and tests.
struct CaseScreenObjects {
    Orvanth::CaseOpeningToolkit::Demo::UI::CaseOpeningScreenUI* screen = nullptr;
    Orvanth::CaseOpeningToolkit::Demo::CoinCaseController* coinCase = nullptr;
    Orvanth::CaseOpeningToolkit::Demo::BlueCaseController* skinCase = nullptr;
};

// The case screen under `screens` (the level's screens canvas): the balance, one card per case,
// the coin case's and the skin case's panels with their strips and buttons, the claim panel and
// the information panel. Built closed. Element names, for scripts: "CaseOpeningScreenClose",
// "CaseBalance", the cards' "CoinCaseCardButton" and "SkinCaseCardButton", the panels'
// "CoinCaseOpenButton", "CoinCaseWatchAdButton", "CoinCaseOpenAfterAdButton",
// "SkinCaseOpenButton", "SkinCaseWatchAdButton", the claim panel's "ClaimButton" and
// "SellButton", "CaseInfoButton" and "CaseInfoCloseButton".
CaseScreenObjects BuildCaseScreen(engine::World& world, engine::Transform& screens,
                                  const CasesContent& cases, const ItemTable* catalogue);

// The chest in the upper-left corner of parent (the menu bar's chest slot, the whole window),
// below the bar's gear, leading to the case screen; its button is "ChestButton".
ChestController* BuildChest(engine::World& world, engine::Transform& parent,
                            const CasesContent& cases, const CaseScreenObjects& screen);
