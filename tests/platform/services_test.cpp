// Game services: the desktop folder-backed one and the scripted one.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/DesktopGameServices.h"
#include "engine/services/ScriptedGameServices.h"
#include "tests/engine/QueuedMainLoop.h"
#include "tests/platform/TempFolder.h"

namespace {

using engine::SavedGameRequestStatus;
using engine::SignInStatus;

// Checks the saved-game services: the desktop one against a real temporary folder, the scripted
// one from answers set in memory. Answers arrive by callback through the MainLoop queue, so each
// helper starts a call, drains the loop and returns what the callback stored. The normal path is
// to sign in, open a slot, then read or commit with the metadata that opening gave; a commit also
// waits for the disk write before the drain. Many tests then look at the folder itself, since file
// names and files kept aside are part of the behaviour. Each test gets a new fixture, so no folder
// or queue carries over.
class DesktopServices : public ::testing::Test {
  protected:
    // Every call gives a new service on the same folder and loop, so two calls in one test act as
    // two runs of the program that share only what is on the disk.
    engine::DesktopGameServices Make() {
        return engine::DesktopGameServices({tmp.path(), "Ada Lovelace", loop.Post()});
    }

    SignInStatus SignIn(engine::DesktopGameServices& s, engine::SignInMode mode) {
        // Stays empty until the callback runs, which lets the check before the drain prove that
        // the answer was queued and not given inside Authenticate.
        std::optional<SignInStatus> got;
        s.Authenticate(mode, [&](SignInStatus st) { got = st; });
        EXPECT_FALSE(got) << "answered inside the call";
        loop.Drain();
        return got.value_or(SignInStatus::InternalError);
    }

    std::pair<SavedGameRequestStatus, engine::SavedGameMetadata> Open(
        engine::DesktopGameServices& s, const std::string& name) {
        // TimeoutError stays in place if the callback never runs, so a lost answer fails a test
        // that expects another status.
        std::pair<SavedGameRequestStatus, engine::SavedGameMetadata> got{
            SavedGameRequestStatus::TimeoutError, {}};
        s.OpenWithAutomaticConflictResolution(
            name, engine::DataSource::ReadNetworkOnly,
            engine::ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus st, const engine::SavedGameMetadata& m) {
                got = {st, m};
            });
        // The callback writes to a local by reference, so it has to run before this function
        // returns.
        loop.Drain();
        return got;
    }

    std::pair<SavedGameRequestStatus, std::vector<std::uint8_t>> Read(
        engine::DesktopGameServices& s, const engine::SavedGameMetadata& m) {
        std::pair<SavedGameRequestStatus, std::vector<std::uint8_t>> got{
            SavedGameRequestStatus::TimeoutError, {}};
        s.ReadBinaryData(m, [&](SavedGameRequestStatus st, std::vector<std::uint8_t> b) {
            got = {st, std::move(b)};
        });
        loop.Drain();
        return got;
    }

    SavedGameRequestStatus Commit(engine::DesktopGameServices& s,
                                  const engine::SavedGameMetadata& m,
                                  std::vector<std::uint8_t> bytes, engine::PlayTime played) {
        SavedGameRequestStatus got = SavedGameRequestStatus::TimeoutError;
        engine::SavedGameMetadataUpdate update;
        update.playedTime = played;
        update.description = "Saved game at noon";
        // Later checks look only at hasCoverImage, so these few bytes need not form a whole
        // picture.
        update.coverImagePng = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
        s.CommitUpdate(
            m, update, std::move(bytes),
            [&](SavedGameRequestStatus st, const engine::SavedGameMetadata&) { got = st; });
        s.WaitForWrites();  // the answer comes once the slot file is on the disk
        loop.Drain();
        return got;
    }

    // A slot version file as a sync tool would leave it.
    void WriteVersion(const std::string& file, const std::vector<std::uint8_t>& bytes,
                      std::int64_t playedTicks, std::int64_t modified) {
        // A real service writes the slot in a scratch subfolder, so the file has the true format,
        // and the folder under test sees only the finished copy. Repeated calls commit over the
        // same scratch slot, each with its own play time.
        engine::DesktopGameServices helper({tmp.path() / "scratch", "x", loop.Post()});
        SignIn(helper, engine::SignInMode::Interactive);
        auto [st, m] = Open(helper, "save");
        // ASSERT_EQ leaves only this helper, and it needs a void function; the calling test goes
        // on after a failure here.
        ASSERT_EQ(Commit(helper, m, bytes, engine::PlayTime{playedTicks}),
                  SavedGameRequestStatus::Success);
        auto slot = nlohmann::json::parse(ReadFileBytes(tmp.path() / "scratch" / "save.inkslot"));
        // The modification time is replaced in the JSON, so a test can set it apart from play time
        // and from the order in which the files were written.
        slot["modifiedUnixMs"] = modified;
        WriteFileText(tmp / file, slot.dump());
    }

    // Services are locals of the test body or of a helper, so they are destroyed before this
    // folder and the loop they post to.
    TempFolder tmp;
    MainLoop loop;
};

TEST_F(DesktopServices, SilentSignInNeedsAProfileThatInteractiveSignInMakes) {
    auto services = Make();
    // The folder has no profile yet, and the silent mode reports Canceled rather than making one.
    EXPECT_EQ(SignIn(services, engine::SignInMode::Silent), SignInStatus::Canceled);
    EXPECT_FALSE(services.IsAuthenticated());
    EXPECT_EQ(services.GetUserDisplayName(), "");

    EXPECT_EQ(SignIn(services, engine::SignInMode::Interactive), SignInStatus::Success);
    EXPECT_TRUE(services.IsAuthenticated());
    EXPECT_EQ(services.GetUserDisplayName(), "Ada Lovelace");

    // The next run signs in silently with the profile.
    auto later = Make();
    EXPECT_EQ(SignIn(later, engine::SignInMode::Silent), SignInStatus::Success);
    EXPECT_EQ(later.GetUserDisplayName(), "Ada Lovelace");
}

TEST_F(DesktopServices, ADamagedProfileIsAnInternalErrorAndIsKept) {
    WriteFileText(tmp / "profile.json", "{not json");
    auto services = Make();
    EXPECT_EQ(SignIn(services, engine::SignInMode::Silent), SignInStatus::InternalError);
    // The bad profile is moved, not deleted: its old name is free and the single file left carries
    // the new prefix.
    EXPECT_FALSE(std::filesystem::exists(tmp / "profile.json"));
    ASSERT_EQ(tmp.Files().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(tmp.Files()[0].rfind("profile.json.unreadable-", 0), 0u);
}

TEST_F(DesktopServices, SlotsNeedASignIn) {
    auto services = Make();
    auto [status, meta] = Open(services, "save");
    EXPECT_EQ(status, SavedGameRequestStatus::AuthenticationError);
    // Opening failed, so the metadata is marked open by hand; the refusals below then come from
    // the missing sign-in and not from a closed slot.
    meta.isOpen = true;
    EXPECT_EQ(Read(services, meta).first, SavedGameRequestStatus::AuthenticationError);
    EXPECT_EQ(Commit(services, meta, {1}, engine::PlayTime{1}),
              SavedGameRequestStatus::AuthenticationError);
    // A refused commit must not leave a slot or a temporary file.
    EXPECT_TRUE(tmp.Files().empty());
}

TEST_F(DesktopServices, EmptySlotThenCommitThenRead) {
    auto services = Make();
    SignIn(services, engine::SignInMode::Interactive);
    auto [status, meta] = Open(services, "player save.dat");
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_TRUE(meta.isOpen);
    // A slot that was never written opens with success and reads as zero bytes, so a first run is
    // not an error.
    auto empty = Read(services, meta);
    EXPECT_EQ(empty.first, SavedGameRequestStatus::Success);
    EXPECT_TRUE(empty.second.empty());

    // Zero and values above 127 show that binary data survives being stored inside a JSON text
    // file.
    std::vector<std::uint8_t> bytes{0, 1, 2, 250, 255};
    ASSERT_EQ(Commit(services, meta, bytes, engine::PlayTime{12'345}),
              SavedGameRequestStatus::Success);
    // Characters of the slot name are percent-escaped in the file name: the space becomes %20 and
    // the dot %2E, while the .inkslot ending stays plain.
    EXPECT_TRUE(std::filesystem::exists(tmp / "player%20save%2Edat.inkslot"));

    auto reopened = Open(services, "player save.dat");
    EXPECT_EQ(reopened.second.totalTimePlayed, engine::PlayTime{12'345});
    EXPECT_EQ(reopened.second.description, "Saved game at noon");
    EXPECT_TRUE(reopened.second.hasCoverImage);
    EXPECT_EQ(Read(services, reopened.second).second, bytes);
}

TEST_F(DesktopServices, LongestPlayTimeWinsAmongSyncToolCopies) {
    // The three versions of "save" are set so that play time and date disagree: 9000 ticks has the
    // oldest date, 100, and the newest date, 900, has only 7000 ticks. Payload 2 can win only by
    // play time.
    WriteVersion("save.inkslot", {1}, 5'000, 300);
    WriteVersion("save (Ada's conflicted copy 2024-05-01).inkslot", {2}, 9'000, 100);
    WriteVersion("save.sync-conflict-20240501-101010-ABCDEFG.inkslot", {3}, 7'000, 900);
    // Its 99000 ticks would win if slots were matched by the bare prefix "save", so this also
    // checks where a slot's name ends.
    WriteVersion("savegame.inkslot", {4}, 99'000, 900);  // another slot
    auto services = Make();
    SignIn(services, engine::SignInMode::Interactive);

    auto [status, meta] = Open(services, "save");
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(meta.totalTimePlayed, engine::PlayTime{9'000});
    EXPECT_EQ(Read(services, meta).second, std::vector<std::uint8_t>{2});

    // The winner became the plain file; the others were kept under other names.
    int superseded = 0;
    for (const std::string& f : tmp.Files()) {
        if (f.find(".inkslot.superseded-") != std::string::npos) ++superseded;
    }
    // Three versions less the one winner leaves two set aside.
    EXPECT_EQ(superseded, 2);
    EXPECT_TRUE(std::filesystem::exists(tmp / "savegame.inkslot"));
    EXPECT_EQ(Open(services, "savegame").second.totalTimePlayed, engine::PlayTime{99'000});
}

TEST_F(DesktopServices, OnEqualPlayTimeThePlainFileWins) {
    // The copy is newer, 900 against 100, and is written first, so neither date nor writing order
    // explains the plain file's win.
    WriteVersion("save (1).inkslot", {2}, 5'000, 900);
    WriteVersion("save.inkslot", {1}, 5'000, 100);
    auto services = Make();
    SignIn(services, engine::SignInMode::Interactive);
    auto [status, meta] = Open(services, "save");
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(Read(services, meta).second, std::vector<std::uint8_t>{1});
}

TEST_F(DesktopServices, AnUnreadableVersionIsSkippedAndKept) {
    // The closing brace is missing, so parsing fails. The plain name gives no advantage then, and
    // the copy wins with a single tick.
    WriteFileText(tmp / "save.inkslot", "{\"data\": \"!!\"");
    WriteVersion("save (1).inkslot", {7}, 1, 1);
    auto services = Make();
    SignIn(services, engine::SignInMode::Interactive);
    auto [status, meta] = Open(services, "save");
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(Read(services, meta).second, std::vector<std::uint8_t>{7});
    bool kept = false;
    for (const std::string& f : tmp.Files()) {
        if (f.rfind("save.inkslot.unreadable-", 0) == 0) {
            // Compares the whole content, so a file that was emptied or rewritten while being
            // moved aside does not count as kept.
            kept = ReadFileBytes(tmp / f) == std::vector<std::uint8_t>{'{', '"', 'd', 'a', 't',
                                                                       'a', '"', ':', ' ', '"',
                                                                       '!', '!', '"'};
        }
    }
    EXPECT_TRUE(kept);
}

TEST_F(DesktopServices, FolderComesFromTheEnvironment) {
    setenv("INKSTRIDE_CLOUD_DIR", (tmp / "synced").c_str(), 1);
    EXPECT_EQ(engine::DesktopGameServices::DefaultFolder(), tmp / "synced");
    // An empty folder in the options makes the service take the default one from the environment.
    engine::DesktopGameServices services({{}, "Ada", loop.Post()});
    EXPECT_EQ(services.Folder(), tmp / "synced");
    // Unset before the sign-in, which shows that the folder was settled at construction; it also
    // keeps the variable from reaching later tests in this process.
    unsetenv("INKSTRIDE_CLOUD_DIR");
    SignIn(services, engine::SignInMode::Interactive);
    EXPECT_TRUE(std::filesystem::exists(tmp / "synced" / "profile.json"));
}

// Opening a FIFO for reading normally blocks until a writer appears, so a service that simply
// opened these files would hang the test.
TEST_F(DesktopServices, SpecialFilesAndKilledWritesLeaveNothingBehind) {
    // A FIFO as the profile or a slot is unreadable at once (no hang) and kept aside; a
    // temporary file of a killed slot write, a minute old, goes when the services are made.
    ::mkfifo((tmp / "profile.json").c_str(), 0644);
    WriteFileText(tmp / ".save.inkslot.tmp-99-3", "half a slot");
    // Two minutes is past the one-minute limit. The time comes from the file clock because
    // last_write_time takes that clock's time points.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    std::filesystem::last_write_time(tmp / ".save.inkslot.tmp-99-3", old);
    engine::DesktopGameServices services({tmp.path(), "Ada", loop.Post()});
    EXPECT_FALSE(std::filesystem::exists(tmp / ".save.inkslot.tmp-99-3"));
    EXPECT_EQ(SignIn(services, engine::SignInMode::Silent), engine::SignInStatus::InternalError);
    EXPECT_FALSE(std::filesystem::exists(tmp / "profile.json"));
    // With the FIFO moved away, the profile name is free and an interactive sign-in can write a
    // new one.
    EXPECT_EQ(SignIn(services, engine::SignInMode::Interactive), engine::SignInStatus::Success);
    ::mkfifo((tmp / "save.inkslot").c_str(), 0644);
    auto [status, meta] = Open(services, "save");
    // Opening succeeds although the only version is unreadable; the failure shows when the data is
    // read.
    EXPECT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(Read(services, meta).first, SavedGameRequestStatus::InternalError);
    int aside = 0;
    for (const std::string& f : tmp.Files())
        aside += f.rfind("save.inkslot.unreadable-", 0) == 0;
    EXPECT_EQ(aside, 1);
}

TEST(ScriptedServices, AnswersAsScriptedAndHoldsAnswers) {
    MainLoop loop;
    engine::ScriptedGameServices services(loop.Post());
    // Results are used up in call order, one for each call, whatever the sign-in mode.
    services.signInResults = {SignInStatus::InternalError, SignInStatus::Success};
    // Only the first read has a scripted result; the second falls back to success with the slot's
    // data.
    services.readResults = {SavedGameRequestStatus::TimeoutError};
    services.slots["save"].data = {9, 9};

    std::vector<SignInStatus> signIns;
    services.Authenticate(engine::SignInMode::Silent,
                          [&](SignInStatus s) { signIns.push_back(s); });
    services.Authenticate(engine::SignInMode::Interactive,
                          [&](SignInStatus s) { signIns.push_back(s); });
    EXPECT_TRUE(signIns.empty());
    loop.Drain();
    EXPECT_EQ(signIns,
              (std::vector<SignInStatus>{SignInStatus::InternalError, SignInStatus::Success}));
    EXPECT_TRUE(services.IsAuthenticated());

    // The metadata is filled in by hand, since the scripted service reads the slot by file name
    // without an earlier open.
    engine::SavedGameMetadata meta;
    meta.filename = "save";
    meta.isOpen = true;
    std::vector<std::pair<SavedGameRequestStatus, std::vector<std::uint8_t>>> reads;
    auto read = [&](SavedGameRequestStatus s, std::vector<std::uint8_t> b) {
        reads.emplace_back(s, b);
    };
    // While answers are held, draining delivers nothing and both reads are counted as waiting.
    services.HoldAnswers(true);
    services.ReadBinaryData(meta, read);
    services.ReadBinaryData(meta, read);
    loop.Drain();
    EXPECT_TRUE(reads.empty());
    EXPECT_EQ(services.HeldAnswers(), 2u);
    // Releases the oldest answer first, so the scripted timeout arrives alone, without bytes.
    services.ReleaseAnswers(1);
    loop.Drain();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].first, SavedGameRequestStatus::TimeoutError);
    EXPECT_TRUE(reads[0].second.empty());
    // Without a count, the remaining answer is released.
    services.ReleaseAnswers();
    loop.Drain();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1].second, (std::vector<std::uint8_t>{9, 9}));
}

}  // namespace
