// The sound board on a level: what the walker, the coins and the switches make it play, the
// level's music, and the sounds file with its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/Mixer.h"
#include "game/sound/SoundBank.h"
#include "game/sound/SoundBoard.h"
#include "game/content/SoundContent.h"
#include "tests/game/walker_fixture.h"

namespace {

// Plays short scenes on a level and checks which cues the sound board recorded for them, then
// checks the sounds file without any level. LoadWithBoard must come first in a level test: it
// loads the level, makes sure the manager's object has a board, and points that board at the
// test's mixer. The tests then call the walker and the level directly, run frames where time
// matters, and read the board's cue list, which keeps growing through a test. The music test also
// renders the mixer to measure what can be heard. The content tests at the end only build clips
// and parse edited JSON.
class SoundBoardTest : public WalkerFixture {
  protected:
    void SetUp() override {
        // The base set-up loads the content, so the bank can be made only after it.
        WalkerFixture::SetUp();
        bank = std::make_shared<SoundBank>(content->sounds);
    }
    void TearDown() override {
        // The test's mixer goes before the fixture's world; the board ends on the program's.
        if (board) board->mixer = nullptr;
        WalkerFixture::TearDown();
    }
    // Level 1 with a board on the manager's object, playing on the test's own mixer.
    void LoadWithBoard(int players = 1) {
        LoadLevel(players);
        // A test may load more than once. The manager's object may then still carry the board of
        // the earlier load, and a second one would record the same events twice.
        if (!gm->gameObject().GetComponent<SoundBoard>()) AddSoundBoard(*gm, bank);
        board = gm->gameObject().GetComponent<SoundBoard>();
        // Set before the frames below, so that what the board plays in them already goes to this
        // mixer.
        board->mixer = &mixer;
        Frames(2);
    }
    // Returns copies in the order they were recorded, so a result stays usable while more cues
    // come in. Music cues share the list and are left out whatever their effect field holds.
    std::vector<SoundBoard::Cue> CuesOf(SoundEffect e) const {
        std::vector<SoundBoard::Cue> out;
        for (const auto& c : board->cues())
            if (!c.music && c.effect == e) out.push_back(c);
        return out;
    }

    std::shared_ptr<SoundBank> bank;
    engine::Mixer mixer;
    // Not owned: the board belongs to the manager's object. Null until LoadWithBoard has run, and
    // looked up again at each load.
    SoundBoard* board = nullptr;
};

TEST_F(SoundBoardTest, WalkerStepsAreThinnedAndPitchedBySpeedAndHardLandingsThud) {
    LoadWithBoard();
    DWalker* player = Player();
    Frames(2);
    player->RequestParts(stroke);
    Frames(1);
    // Two legs are mounted, but the pair makes one swap cue.
    EXPECT_EQ(CuesOf(SoundEffect::LegSwap).size(), 1u);

    // A burst of contacts in one frame is one step.
    PlaceAt(player, 1.0f, 10.0f);
    player->LegContact();
    player->LegContact();
    player->LegContact();
    ASSERT_EQ(CuesOf(SoundEffect::LegStep).size(), 1u);
    // The body has been given no velocity yet, so this is the pitch the faster step is measured
    // against.
    const float slowPitch = CuesOf(SoundEffect::LegStep)[0].pitch;

    // A faster walker steps higher; a drop of more than 3 after a quiet spell also thuds.
    player->MainRigidbody()->SetKinematic(false);
    player->MainRigidbody()->SetVelocity({6.0f, 0.0f, 0.0f});
    // 48 frames of 1/60 s are 0.8 s, enough for a quiet spell; the body then goes from height 10
    // to 6, a drop of 4.
    Frames(48);
    PlaceAt(player, 1.0f, 6.0f);
    player->LegContact();
    const auto steps = CuesOf(SoundEffect::LegStep);
    // The list is cumulative: one step from the burst and one from this contact.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_GT(steps[1].pitch, slowPitch * 1.1f);
    EXPECT_EQ(CuesOf(SoundEffect::HardLanding).size(), 1u);

    // A bot's legs and contacts make no sound.
    LoadWithBoard(2);
    DWalker* bot = Bot();
    Frames(2);
    // Compared with a count taken here and not with zero, since the board may already have
    // recorded other cues, such as music.
    const std::size_t before = board->cues().size();
    bot->RequestParts(stroke);
    bot->LegContact();
    Frames(1);
    EXPECT_EQ(board->cues().size(), before);
}

TEST_F(SoundBoardTest, CoinsClimbAScaleWhileTheyComeQuickly) {
    LoadWithBoard();
    level->PickedCoin();
    // Ten frames are a sixth of a second, close enough for the next coin to go on climbing.
    Frames(10);
    level->PickedCoin();
    Frames(10);
    level->PickedCoin();
    Frames(90);  // a pause of 1.5 s starts the climb again
    level->PickedCoin();
    const auto coins = CuesOf(SoundEffect::CoinPickup);
    ASSERT_EQ(coins.size(), 4u);
    EXPECT_FLOAT_EQ(coins[0].pitch, 1.0f);
    EXPECT_GT(coins[1].pitch, coins[0].pitch);
    EXPECT_GT(coins[2].pitch, coins[1].pitch);
    EXPECT_FLOAT_EQ(coins[3].pitch, 1.0f);

    // The count into the balance: one rising tick a coin within its second.
    level->UICountCoinsCollected();
    // A little more than the second the count may take, so a late tick would still be recorded and
    // fail the spacing check below. Four coins were picked up, so four ticks are due.
    Seconds(1.1);
    const auto ticks = CuesOf(SoundEffect::CoinCount);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_LT(ticks.front().pitch, ticks.back().pitch);
    EXPECT_LE(ticks.back().time - ticks.front().time, 1.0);
}

TEST_F(SoundBoardTest, TheEndOfTheRaceStingsByThePlayersPlacing) {
    struct Case {
        float playerX, botX;
        SoundEffect sting;
    };
    const Case cases[] = {
        {55.0f, 52.0f, SoundEffect::WinSting},
        {52.0f, 55.0f, SoundEffect::LoseSting},
        {55.0f, 55.0f, SoundEffect::LoseSting},  // a tie counts against the player
    };
    for (const Case& c : cases) {
        // The trace shows the player's lead: 3, -3 and 0 for the three cases.
        SCOPED_TRACE(c.playerX - c.botX);
        LoadWithBoard(2);
        DWalker* player = Player();
        DWalker* bot = Bot();
        Frames(2);
        player->RequestParts(stroke);
        bot->RequestParts(stroke);
        PlaceAt(player, c.playerX);
        PlaceAt(bot, c.botX);
        // Taken after the legs are mounted, so only what the end of the race adds is searched, and
        // stings of earlier cases do not count.
        const std::size_t before = board->cues().size();
        level->WhoIsWinning();  // the leader is past the end: the race ends
        ASSERT_EQ(level->gameState, GameState::Ended);
        std::vector<SoundEffect> stings;
        for (std::size_t i = before; i < board->cues().size(); ++i)
            if (board->cues()[i].effect == SoundEffect::WinSting ||
                board->cues()[i].effect == SoundEffect::LoseSting)
                stings.push_back(board->cues()[i].effect);
        // Comparing the whole list fails on a wrong sting, a missing one, a repeated one, and on
        // both playing together.
        EXPECT_EQ(stings, std::vector<SoundEffect>{c.sting});
    }
}

TEST_F(SoundBoardTest, TheLevelsMusicPlaysAndTheSwitchesStopAndStartItAndTheEffects) {
    LoadWithBoard();
    EXPECT_EQ(board->musicMood(), bank->MoodOfLevel(1));
    // The board can start the music only once its clip is ready; the frame after the wait lets it
    // do so.
    ASSERT_TRUE(bank->WaitForMusic(board->musicMood()));
    Frames(1);
    // Kept because the board gives up its voice as soon as music is switched off, while the mixer
    // is still fading that voice out. The test needs the old id to see the fade end.
    const engine::VoiceId music = board->musicVoice();
    ASSERT_TRUE(music.valid());
    EXPECT_TRUE(mixer.IsPlaying(music));

    // While the app is away (a full-screen advert) nothing is heard; back, the music is.
    auto heard = [&] {
        // 4800 stereo frames make 9600 floats. The peak is taken over the second half only, the
        // last 2400 frames, so a short ramp after a pause or a resume is not measured.
        std::vector<float> out(4800 * 2);
        mixer.Render(out.data(), 4800);
        float peak = 0.0f;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    };
    mixer.Skip(48000 * 2);  // past the music's fade-in
    EXPECT_GT(heard(), 0.05f);
    world.SetAppPaused(true);
    Frames(1);
    // Exactly zero: a very quiet rest of the music would fail.
    EXPECT_EQ(heard(), 0.0f);
    world.SetAppPaused(false);
    Frames(1);
    EXPECT_GT(heard(), 0.05f);

    data->music = 0;
    Frames(2);
    EXPECT_FALSE(board->musicVoice().valid());
    mixer.Skip(48000);  // the fade-out
    EXPECT_FALSE(mixer.IsPlaying(music));
    data->music = 1;
    Frames(1);
    // Asks the board for its voice again, as the id kept above belongs to the playback that has
    // faded out.
    EXPECT_TRUE(mixer.IsPlaying(board->musicVoice()));

    data->sound = 0;
    Frames(1);
    const std::size_t before = board->cues().size();
    level->PickedCoin();
    DWalker* player = Player();
    Frames(2);
    player->RequestParts(stroke);
    player->LegContact();
    // With the sound off the coin, the new legs and the contact are not even recorded as cues.
    EXPECT_EQ(board->cues().size(), before);
    data->sound = 1;
    Frames(1);
    level->PickedCoin();
    // Exactly one: the coin picked up while the sound was off is not played later.
    EXPECT_EQ(CuesOf(SoundEffect::CoinPickup).size(), 1u);
}

TEST(SoundContentTest, TheShippedSoundsAreShortAndTheMusicLoopsEightBars) {
    const auto content = LoadGameContent(ContentFolder());
    ASSERT_TRUE(content.sounds);
    const SoundRecipes& r = *content.sounds;
    for (std::size_t i = 0; i < kSoundEffectNames.size(); ++i) {
        SCOPED_TRACE(kSoundEffectNames[i]);
        // The index is cast to the enum, so the name list must follow the enum's order from 0 for
        // the trace to name the right effect.
        const engine::ClipPtr clip = SoundBank::MakeEffect(r, static_cast<SoundEffect>(i));
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->Seconds(), 0.01);
        EXPECT_LT(clip->Seconds(), 2.0);
    }
    const engine::ClipPtr loop = SoundBank::MakeMusic(r, "sunny");
    const MusicMood& mood = r.moods.at("sunny");
    EXPECT_EQ(loop->channels, 2);
    // Eight bars of four beats are 32 beats of 60 / bpm seconds; at 120 beats a minute that would
    // be 16 s.
    EXPECT_NEAR(loop->Seconds(), 8 * 4 * 60.0 / mood.bpm, 0.01);
}

TEST(SoundContentTest, AMistakeInTheSoundsFileNamesTheFieldAndTheProblem) {
    std::ifstream in(ContentFolder() / "sounds.json");
    std::stringstream text;
    text << in.rdbuf();
    // The shipped file is the starting point, so each case below differs from a valid file by one
    // edit.
    const nlohmann::json good = nlohmann::json::parse(text.str());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"a missing effect", [](auto& j) { j["effects"].erase("coinPickup"); },
         "effects.coinPickup: is missing"},
        {"an unknown wave", [](auto& j) { j["effects"]["legStep"]["tones"][0]["wave"] = "organ"; },
         "effects.legStep.tones[0].wave: must be one of"},
        {"a misspelt tone field",
         [](auto& j) { j["effects"]["legStep"]["tones"][0]["frequency"] = 3; },
         "effects.legStep.tones[0].frequency: is not a known field"},
        {"a volume too loud", [](auto& j) { j["effects"]["winSting"]["volume"] = 3; },
         "effects.winSting.volume: must be between 0 and 1"},
        {"a short pattern", [](auto& j) { j["music"]["moods"]["calm"]["kick"] = "x..."; },
         "music.moods.calm.kick: must have 16 steps"},
        {"a level mood that is not there", [](auto& j) { j["music"]["levelMoods"][1] = "gloomy"; },
         "music.levelMoods[1]: names no mood"},
        {"a chord of another kind",
         [](auto& j) { j["music"]["moods"]["drive"]["chords"][2][1] = "diminished"; },
         "music.moods.drive.chords[2][1]: must be \"major\" or \"minor\""},
    };
    // Without this an error in a case could come from the unedited text and not from the edit.
    EXPECT_NO_THROW(ParseSounds(good.dump(), "content/sounds.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json bad = good;
        c.edit(bad);
        try {
            ParseSounds(bad.dump(), "content/sounds.json");
            // Reached only if the parser accepted the edited text. An exception of another type is
            // not caught here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            // A search and not an equality, because a message may go on after the expected part,
            // as with the list after "must be one of".
            EXPECT_NE(std::string(e.what()).find(std::string("content/sounds.json: ") + c.message),
                      std::string::npos)
                << e.what();
        }
    }
    // Text that is not JSON at all must also arrive as a ContentError, not as the JSON library's
    // own exception.
    EXPECT_THROW(ParseSounds("{", "content/sounds.json"), ContentError);
}

}  // namespace
