#pragma once

#include <memory>

#include "engine/core/Template.h"

struct WalkerContent;
struct BotContent;
struct ItemsContent;
struct UpgradeConfig;

// The player's walker (content/walker.json): a main body with a box collider,
// a constant downward force and a crown; the right leg mount at z -0.6 hinged
// to the body with the motor; the left mount at z +0.6 welded to the right one,
// so that the two turn as one axle. Body and mounts start kinematic, so the
// walker hangs still until the race controller starts it. The walker, its
// tuning and its skin loadout sit on the root object.
// faces off: the walker gets no face (a race that is never drawn).
engine::Template MakeWalkerTemplate(const WalkerContent& walker, const ItemsContent& items,
                                    std::shared_ptr<const UpgradeConfig> upgrade,
                                    bool faces = true);

// The bot walker (content/bot.json): the same machine driven by a BotOperator,
// with the bot's body tag and material. Its skin loadout is there for the
// walker's dressing but disabled, so that only the player's enters itself as
// the level's loadout.
engine::Template MakeBotTemplate(const WalkerContent& walker, const BotContent& bot,
                                 const ItemsContent& items,
                                 std::shared_ptr<const UpgradeConfig> upgrade, bool faces = true);

// A template that only shows something (crown, effects).
struct VisualContent;
engine::Template MakeVisualTemplate(const std::string& name, const VisualContent& visual);
