// The walker: mounting legs, readiness, the engine start and release, leg
// contacts and hard landings, a bot's dress, and the tuning and skins.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <set>

#include "engine/physics/Collision.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Joint.h"
#include "engine/render/MeshRenderer.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"
#include "game/data/UpgradeConfig.h"
#include "game/walker/CosmeticLibrary.h"
#include "game/walker/DWalkerItemLoadout.h"
#include "game/walker/DWalkerMods.h"
#include "game/walker/LegContact.h"
#include "tests/game/walker_fixture.h"

namespace {

using Access = DWalkerTestAccess;

// Takes walkers through mounting legs, starting, landing and dressing, and checks the transforms,
// velocities, materials and save data that result. A test loads a level, creates walkers and runs
// a frame in which they take their slots; only then does it call the walker's methods. Nothing
// simulates physics, so tests place bodies, call contact handlers themselves and read an impulse
// straight from the velocity. Access reaches the walker's private legs, mounts and stuck flag.
// Vectors are compared component by component within a small tolerance, and rotations by the angle
// between them.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

// Degrees between two rotations.
float AngleBetween(glm::quat a, glm::quat b) {
    const glm::quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    // For a turn by t the vector part has length sin(t/2) and w is cos(t/2): 30 degrees gives
    // 0.259 and 0.966, and atan2 brings back 15, doubled to 30. The absolute value is needed
    // because q and -q are the same rotation. Near zero atan2 stays accurate where an arc cosine
    // of w would not.
    return glm::degrees(2.0f * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

class WalkerTest : public WalkerFixture {};

TEST_F(WalkerTest, MountsTheStrokeAsTwoLegsAndReportsReadyOnce) {
    LoadLevel(2);
    DWalker* w = Player();
    Frames(1);
    ASSERT_EQ(level->player1.Get(), w);
    w->RequestParts(stroke);

    // No frame runs in between: both legs are built and mounted when RequestParts returns.
    engine::GameObject* right = Access::LegRight(*w);
    engine::GameObject* left = Access::LegLeft(*w);
    ASSERT_TRUE(right && left);
    EXPECT_TRUE(Access::Mounted(*w));
    EXPECT_EQ(right->transform().parent(), w->legMountRight.Get());
    EXPECT_EQ(left->transform().parent(), w->legMountLeft.Get());
    EXPECT_TRUE(Near(right->transform().localPosition(), {0, 0, -0.2f}));
    EXPECT_TRUE(Near(left->transform().localPosition(), {0, 0, 0.2f}));
    EXPECT_TRUE(Near(right->transform().localScale(), {2, 2, 1}));
    EXPECT_TRUE(Near(left->transform().localScale(), {2, 2, 1}));
    // The left leg is the right one turned half a turn about its own z.
    const glm::quat half = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1));
    EXPECT_LT(AngleBetween(left->transform().rotation(), right->transform().rotation() * half),
              0.01f);
    // Each leg is joined to the rigidbody of its own mount, so a leg fixed to the other side would
    // fail here.
    EXPECT_EQ(right->GetComponent<engine::FixedJoint>()->connectedBody().Get(),
              Access::MountRight(*w));
    EXPECT_EQ(left->GetComponent<engine::FixedJoint>()->connectedBody().Get(),
              Access::MountLeft(*w));
    EXPECT_EQ(right->GetComponent<LegContact>()->dwalker.Get(), w);
    EXPECT_EQ(left->GetComponent<LegContact>()->dwalker.Get(), w);
    EXPECT_EQ(w->readyState, ReadyState::Ready);
    EXPECT_EQ(level->readyPlayers, 1);
    ASSERT_EQ(level->players.size(), 1u);

    // A second stroke before the race: new legs, the old ones gone, no second report.
    const engine::Ref<engine::GameObject> oldRight(right), oldLeft(left);
    w->RequestParts({{0, 0, 0}, {2, 0, 0}});
    // The old legs are gone only after a frame. The references then turn false, while the raw
    // pointers right and left must no longer be used.
    Frames(1);
    EXPECT_FALSE(oldRight || oldLeft);
    EXPECT_TRUE(Access::LegRight(*w) && Access::LegLeft(*w));
    EXPECT_EQ(level->readyPlayers, 1);
    EXPECT_EQ(level->players.size(), 1u);
    EXPECT_EQ(w->counters().legChanges, 2);
    int legs = 0;
    // Counts over the whole world and not under the walker, so an old leg that was merely detached
    // would be found.
    for (const auto& o : world.objects())
        legs += o->name() == "leg" ? 1 : 0;
    EXPECT_EQ(legs, 2);
}

TEST_F(WalkerTest, LegsMountedOnATurnedAxleKeepTheirDrawnOrientation) {
    LoadLevel(1);
    DWalker* w = Player();
    Frames(1);
    w->legMountRight->Rotate(glm::vec3(0, 0, 1), 40.0f);
    w->legMountLeft->Rotate(glm::vec3(0, 0, 1), 40.0f);
    w->RequestParts(stroke);
    // The mount is turned by 40 degrees, yet the leg's world rotation is the identity: mounting
    // cancels the turn of the axle.
    EXPECT_LT(AngleBetween(Access::LegRight(*w)->transform().rotation(), glm::quat(1, 0, 0, 0)),
              0.01f);
    // Turning the axle further carries the leg along.
    w->legMountRight->Rotate(glm::vec3(0, 0, 1), 30.0f);
    // 30 and not 70, since the leg started from zero in the world when it was mounted.
    EXPECT_NEAR(AngleBetween(Access::LegRight(*w)->transform().rotation(), glm::quat(1, 0, 0, 0)),
                30.0f, 0.01f);
}

TEST_F(WalkerTest, LegsAfterTheRaceStartedDoNotMakeTheWalkerReady) {
    LoadLevel(1);
    DWalker* w = Player();
    Frames(1);
    // Set directly, so the race counts as running without any walker having reported ready.
    level->gameState = GameState::Playing;
    w->RequestParts(stroke);
    EXPECT_TRUE(Access::Mounted(*w));
    EXPECT_EQ(w->readyState, ReadyState::NotReady);
    EXPECT_EQ(level->readyPlayers, 0);
}

TEST_F(WalkerTest, AFlaggedWalkerGetsOneKickUpWithItsNextLegs) {
    LoadLevel(1);
    DWalker* w = Player();
    Frames(1);
    // The body starts kinematic and has to be freed before an impulse can change its velocity.
    w->MainRigidbody()->SetKinematic(false);
    w->RequestParts(stroke);
    EXPECT_EQ(w->MainRigidbody()->velocity(), glm::vec3(0.0f)) << "no kick while not flagged";
    // Access hands out a reference to the private flag, so the test can raise it without playing
    // out a real jam.
    Access::Stuck(*w) = true;
    w->RequestParts(stroke);
    EXPECT_FALSE(Access::Stuck(*w));
    // 100 N*s, or what lifts the whole walker clear of its legs (their reach from the
    // first point, times 0.5 and 2 on the mounts, plus the clearance) if that is less.
    const float body = w->MainRigidbody()->mass();
    const WalkerContent& wc = content->walker;
    const float whole = body + 2.0f * wc.mounts.mass + 2.0f * wc.legs.mass;
    // For the fixture's stroke the points lie 0, 1.12 and 2.12 from the first, so the reach is
    // 2.12.
    float reach = 0.0f;
    for (const glm::vec3& p : stroke)
        reach = std::max(reach, glm::length(glm::vec2(p - stroke.front())));
    const float height =
        reach * w->objectCreatorSettings.lenghtFactor * 2.0f + w->stuckKickClearance;
    // A body leaving at sqrt(2gh) rises by h, and that speed times the whole mass is the impulse
    // needed. The impulse acts on the main body alone, so the velocity expected below is the kick
    // divided by the body's mass, not by the whole.
    const float kick = std::min(100.0f, whole * std::sqrt(2.0f * 9.81f * height));
    EXPECT_TRUE(Near(w->MainRigidbody()->velocity(), {0, kick / body, 0}));
    w->RequestParts(stroke);
    EXPECT_TRUE(Near(w->MainRigidbody()->velocity(), {0, kick / body, 0})) << "only once";
    // A heavy walker gets the whole 100 N*s.
    w->stuckKickClearance = 1000.0f;
    // Cleared so that the new kick is not added to the earlier one. A clearance of 1000 asks for
    // about 140 m/s, so the limit of 100 N*s applies to any walker heavier than about 0.7 kg.
    w->MainRigidbody()->SetVelocity(glm::vec3(0.0f));
    Access::Stuck(*w) = true;
    w->RequestParts(stroke);
    EXPECT_TRUE(Near(w->MainRigidbody()->velocity(), {0, 100.0f / body, 0}));
}

TEST_F(WalkerTest, EngineFreesTheMountsAndReleaseTheBody) {
    LoadLevel(1);
    DWalker* w = Player();
    Frames(1);
    EXPECT_TRUE(w->MainRigidbody()->isKinematic());
    EXPECT_TRUE(Access::MountRight(*w)->isKinematic());
    EXPECT_TRUE(Access::MountLeft(*w)->isKinematic());
    // The start has two stages: the mounts can turn first while the body is still held, and
    // Release then lets the body go.
    w->StartEngine();
    EXPECT_FALSE(Access::MountRight(*w)->isKinematic());
    EXPECT_FALSE(Access::MountLeft(*w)->isKinematic());
    EXPECT_TRUE(w->MainRigidbody()->isKinematic());
    w->Release();
    EXPECT_FALSE(w->MainRigidbody()->isKinematic());
}

TEST_F(WalkerTest, ThePlayerTakesSlotOneAndTheCameraAndABotNeither) {
    LoadLevel(2);
    DWalker* player = Player();
    DWalker* bot = Bot();
    Frames(1);
    EXPECT_EQ(level->player1.Get(), player);
    FollowCam* cam = gm->Refs->followCam.Get();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->IsTargetLocked());
    // The camera follows the main body, not the walker's root object.
    EXPECT_EQ(cam->target.Get(), player->mainBody.Get());
    EXPECT_EQ(player->mainBody->gameObject().tag(), "D-Walker");
    EXPECT_EQ(level->player2.Get(), bot);
    EXPECT_EQ(bot->mainBody->gameObject().tag(), "player2");
    EXPECT_EQ(gm->Refs->PlayerLoadout->DWalker(), player) << "only the player's loadout enters";
}

TEST_F(WalkerTest, HardLandingsNeedAQuietSpellAndADropOfMoreThanThree) {
    struct Case {
        const char* name;
        // At 60 frames a second 42 frames are 0.7 s and 48 are 0.8 s, so the required spell lies
        // between the two.
        int gapFrames;  // between the two contacts
        float drop;     // how much lower the body is at the second
        bool hard;
    };
    const Case cases[] = {
        {"short gap", 42, 5.0f, false},          // 0.7 s
        {"drop of exactly 3", 48, 3.0f, false},  // 0.8 s
        {"long gap, deep drop", 48, 3.5f, true},
        {"rise", 48, -4.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so neither the last contact nor a shockwave of the case
        // before can play a part.
        LoadLevel(3);
        DWalker* player = Player();
        DWalker* bot2 = Bot({0, 3, 4});
        DWalker* bot3 = Bot({0, 3, 8});
        Frames(1);
        // The bots have to be free of kinematic mode or the push would not show in their velocity.
        bot2->MainRigidbody()->SetKinematic(false);
        bot3->MainRigidbody()->SetKinematic(false);
        // Only the two contacts below may count, not pulses left from loading or earlier cases.
        pulses.clear();

        PlaceAt(player, 1.0f, 10.0f);
        player->LegContact();  // the first contact of the level never counts
        Frames(c.gapFrames);
        PlaceAt(player, 1.0f, 10.0f - c.drop);
        player->LegContact();
        EXPECT_EQ(pulses, (std::vector<int>{20, 20})) << "every contact pulses";
        EXPECT_EQ(world.Find("Shockwave") != nullptr, c.hard);
        EXPECT_EQ(!gm->Refs->followCam->IsTargetLocked(), c.hard) << "a shake unlocks the camera";
        // Both bots get the same push, backwards along x and up, and none at all when the landing
        // is not hard.
        const glm::vec3 pushed = c.hard ? glm::vec3(-3, 3, 0) : glm::vec3(0.0f);
        EXPECT_TRUE(Near(bot2->MainRigidbody()->velocity(), pushed));
        EXPECT_TRUE(Near(bot3->MainRigidbody()->velocity(), pushed));
        if (c.hard) {
            const glm::vec3 at = world.Find("Shockwave")->transform().position();
            // The shockwave appears 1.5 below the body: for the drop of 3.5 that is 10 - 3.5 - 1.5
            // = 5.
            EXPECT_TRUE(Near(at, {1.0f, 10.0f - c.drop - 1.5f, 0.0f}));
            Seconds(3.1);
            EXPECT_EQ(world.Find("Shockwave"), nullptr) << "the shockwave goes after 3 s";
        }
    }
}

TEST_F(WalkerTest, EnemiesJumpByTheLevelsPlayerCount) {
    for (int players : {1, 2, 3}) {
        SCOPED_TRACE(players);
        LoadLevel(players);
        DWalker* player = Player();
        // Both bots are there in every round, even with a player count of 1, so what decides is
        // the level's setting and not how many bots exist.
        DWalker* bots[2] = {Bot({0, 3, 4}), Bot({0, 3, 8})};
        Frames(1);
        for (DWalker* b : bots)
            b->MainRigidbody()->SetKinematic(false);
        player->MakeEnemiesJump();
        const glm::vec3 v(-3.0f, 3.0f, 0.0f);  // the same hop whatever the body weighs
        // The first bot hops from two players on, the second only with three.
        EXPECT_TRUE(Near(bots[0]->MainRigidbody()->velocity(), players >= 2 ? v : glm::vec3(0)));
        EXPECT_TRUE(Near(bots[1]->MainRigidbody()->velocity(), players == 3 ? v : glm::vec3(0)));
    }
}

TEST_F(WalkerTest, OnlyThePlayersLegsHearTheirContactsAndWearTheSkin) {
    LoadLevel(2);
    data->liveSaveData.currentLegSkin = 1002;
    data->vibration = 1;
    DWalker* player = Player();
    DWalker* bot = Bot();
    Frames(1);
    player->RequestParts(stroke);
    bot->RequestParts(stroke);
    pulses.clear();
    // An empty collision is enough to call the handler directly, as no physics will report a
    // touch.
    const engine::Collision touch;
    Access::LegRight(*bot)->GetComponent<LegContact>()->OnCollisionEnter(touch);
    EXPECT_TRUE(pulses.empty());
    Access::LegLeft(*player)->GetComponent<LegContact>()->OnCollisionEnter(touch);
    EXPECT_EQ(pulses, std::vector<int>{20});
    data->vibration = 0;
    Access::LegLeft(*player)->GetComponent<LegContact>()->OnCollisionEnter(touch);
    // The list still holds the one pulse from before, so the second touch added nothing.
    EXPECT_EQ(pulses, std::vector<int>{20}) << "no pulse with vibration off";

    auto legMaterial = [](engine::GameObject* leg) {
        return leg->GetComponent<engine::MeshRenderer>()->material;
    };
    // The table hands out items of a general type; the cast gives access to the leg skin's
    // material.
    auto skin = std::dynamic_pointer_cast<LegSkin>(content->items.itemTable->GetItemById(1002));
    EXPECT_EQ(legMaterial(Access::LegRight(*player)), skin->material);
    EXPECT_EQ(legMaterial(Access::LegLeft(*player)), skin->material);
    EXPECT_EQ(legMaterial(Access::LegRight(*bot)), content->walker.legs.material);
}

TEST_F(WalkerTest, TheFirstBotDrawsAColourButNeverTheLastLaterBotsKeepColourZero) {
    LoadLevel(3);
    const auto& materials = gm->CosmeticLibrary->bodyMaterials;
    ASSERT_GE(materials.size(), 2u);
    auto bodyMaterial = [](DWalker* w) {
        return w->mainBody->gameObject().GetComponent<engine::MeshRenderer>()->material;
    };
    std::set<int> drawn;
    for (int i = 0; i < 40; ++i) {
        // Zero in the level's index stands for no colour drawn yet, so resetting it makes the next
        // bot the first again.
        level->firstBotRandomColor = 0;
        DWalker* first = Bot();
        Frames(1);
        const int c = level->firstBotRandomColor;
        EXPECT_GE(c, 0);
        // With five materials, for example, the draw gives 0 to 3 and never 4.
        EXPECT_LE(c, static_cast<int>(materials.size()) - 2);
        EXPECT_EQ(bodyMaterial(first), materials[c]);
        drawn.insert(c);
        // After a draw of 0 the next bot would draw as well, as the stored index looks unset. The
        // rule for later bots can be checked only when the draw was not 0.
        if (c != 0) {
            DWalker* second = Bot();
            Frames(1);
            EXPECT_EQ(bodyMaterial(second), materials[0]);
            EXPECT_EQ(level->firstBotRandomColor, c);
            engine::Destroy(&second->gameObject());
        }
        engine::Destroy(&first->gameObject());
        // Lets the destroyed bots go before the next round creates a new first one.
        Frames(1);
    }
    EXPECT_GT(drawn.size(), 2u) << "the colour is drawn";

    // A list of one material: every draw is 0.
    gm->CosmeticLibrary->bodyMaterials.resize(1);
    level->firstBotRandomColor = 0;
    DWalker* only = Bot();
    Frames(1);
    EXPECT_EQ(level->firstBotRandomColor, 0);
    EXPECT_EQ(bodyMaterial(only), gm->CosmeticLibrary->bodyMaterials[0]);
}

TEST_F(WalkerTest, SixBotsInAHundredWearTheFirstBodyShape) {
    LoadLevel(2);
    const auto shape = gm->CosmeticLibrary->bodyShapes.at(0);
    int shaped = 0;
    for (int i = 0; i < 1000; ++i) {
        DWalker* b = Bot();
        Frames(1);
        // Compares the mesh pointers, so a bot counts only if it shares the library's own shape;
        // the result adds 0 or 1.
        shaped += b->mainBody->gameObject().GetComponent<engine::MeshFilter>()->mesh == shape;
        engine::Destroy(&b->gameObject());
    }
    // 60 expected; 3.1 standard deviations either way.
    EXPECT_GT(shaped, 37);
    // The standard deviation is sqrt(1000 * 0.06 * 0.94), about 7.5, and both limits lie 23 away
    // from the expected 60.
    EXPECT_LT(shaped, 83);
}

// --- tuning and skins ---

engine::HingeJoint* Motor(DWalker* w) {
    return w->legMountRight->gameObject().GetComponent<engine::HingeJoint>();
}
glm::vec3 Weight(DWalker* w) {
    return w->mainBody->gameObject().GetComponent<engine::ConstantForce>()->force;
}

TEST_F(WalkerTest, SlidersRaiseTheBaseValuesByTheirPercentAndRetuneAtOnce) {
    // A copy, so the loaded settings stay as they are. It has to be in place before LoadLevel and
    // Player, which pass the upgrade settings on.
    auto upgrade = std::make_shared<UpgradeConfig>(*content->upgrade);
    upgrade->baseSpeed = 100;
    upgrade->baseStability = 50;
    content->upgrade = upgrade;
    LoadLevel(1);
    data->liveSaveData.speedSliderValue = 30;
    data->liveSaveData.stabilitySliderValue = 0;
    DWalker* w = Player();
    engine::JointMotor spinning = Motor(w)->motor();
    spinning.freeSpin = true;
    // Set before the first frame, so the first tuning already has to preserve the flag.
    Motor(w)->SetMotor(spinning);
    Frames(1);
    // 100 raised by 30 percent is 130. The motor turns the negative way, so only its velocity
    // carries the minus sign; the force and the walker's own value stay positive.
    EXPECT_FLOAT_EQ(Motor(w)->motor().targetVelocity, -130.0f);
    EXPECT_FLOAT_EQ(Motor(w)->motor().force, 130.0f);
    EXPECT_TRUE(Motor(w)->motor().freeSpin) << "the free-spin flag is left alone";
    EXPECT_EQ(Weight(w), glm::vec3(0, -50, 0));
    EXPECT_FLOAT_EQ(w->DWalkerMods()->motorTargetVelocity, 130.0f);

    // No frame runs before the checks: the setter itself makes the walker retune.
    data->SetSpeedSliderValue(50);
    EXPECT_FLOAT_EQ(Motor(w)->motor().targetVelocity, -150.0f);
    EXPECT_FLOAT_EQ(Motor(w)->motor().force, 150.0f);

    // The stability slider recomputes and rewrites the motor too.
    engine::JointMotor slow = Motor(w)->motor();
    // A stray value that no slider gives, so finding -150 again proves the motor was rewritten.
    slow.targetVelocity = 7.0f;
    Motor(w)->SetMotor(slow);
    data->SetStabilitySliderValue(20);
    // 50 raised by 20 percent is 60, pointing down.
    EXPECT_EQ(Weight(w), glm::vec3(0, -60, 0));
    EXPECT_FLOAT_EQ(Motor(w)->motor().targetVelocity, -150.0f);

    // A reloaded record retunes.
    data->liveSaveData.speedSliderValue = 0;
    // Writing the record's field tells nobody; this event is what makes the walker read it again.
    data->onInitialized.Invoke();
    EXPECT_FLOAT_EQ(Motor(w)->motor().targetVelocity, -100.0f);

    // An inactive walker does not listen.
    w->gameObject().SetActive(false);
    data->SetSpeedSliderValue(80);
    // A listening walker would have gone to -180.
    EXPECT_FLOAT_EQ(Motor(w)->motor().targetVelocity, -100.0f);
}

TEST_F(WalkerTest, EquippedSkinsFallBackToTheDefaults) {
    LoadLevel(1);
    DWalker* w = Player();
    Frames(1);
    DWalkerItemLoadout* loadout = gm->Refs->PlayerLoadout.Get();
    ASSERT_NE(loadout, nullptr);
    const ItemTable& table = *content->items.itemTable;
    struct Case {
        std::int64_t id;
        bool legFound, bodyFound;
    };
    // 1001 is a leg skin, 2001 a body skin, 999 in no catalogue, 0 nothing equipped.
    for (const Case& c : {Case{0, false, false}, Case{999, false, false}, Case{1001, true, false},
                          Case{2001, false, true}}) {
        SCOPED_TRACE(c.id);
        data->liveSaveData.currentLegSkin = c.id;
        // Each id goes into both fields, so a leg skin is also tried as a body skin and the other
        // way round; the wrong kind falls back to the default just as an unknown id does.
        data->liveSaveData.currentBodySkin = c.id;
        EXPECT_EQ(loadout->GetLegSkin().get(),
                  c.legFound ? table.GetItemById(c.id).get() : content->items.defaultLeg.get());
        EXPECT_EQ(loadout->GetBodySkin().get(),
                  c.bodyFound ? table.GetItemById(c.id).get() : content->items.defaultBody.get());
    }

    // A body skin shows at once when the body is dressed again; a leg skin with the next legs.
    auto body = [&] {
        return w->mainBody->gameObject().GetComponent<engine::MeshRenderer>()->material;
    };
    data->liveSaveData.currentBodySkin = 2002;
    loadout->DWalker()->ApplyBodySkin();
    EXPECT_EQ(body(), std::dynamic_pointer_cast<BodySkin>(table.GetItemById(2002))->material);
    data->liveSaveData.currentBodySkin = 0;
    data->onInitialized.Invoke();
    EXPECT_EQ(body(), content->items.defaultBody->material) << "a reloaded record re-dresses";

    data->liveSaveData.currentLegSkin = 0;
    w->RequestParts(stroke);
    // Changed after the legs were mounted, so the check below shows that mounted legs keep the
    // skin they were built with.
    data->liveSaveData.currentLegSkin = 1003;
    // Looks the leg up at each call, because the next RequestParts replaces it.
    auto leg = [&] { return Access::LegRight(*w)->GetComponent<engine::MeshRenderer>()->material; };
    EXPECT_EQ(leg(), content->items.defaultLeg->material);
    w->RequestParts(stroke);
    EXPECT_EQ(leg(), std::dynamic_pointer_cast<LegSkin>(table.GetItemById(1003))->material);
}

}  // namespace
