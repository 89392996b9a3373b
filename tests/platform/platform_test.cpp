// The data folder, whole-file writes, the preference store and PNG encoding.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <mutex>

#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileWriteQueue.h"
#include "engine/platform/PngWrite.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/StopSignals.h"
#include "tests/platform/TempFolder.h"

namespace {

// Takes the string's bytes with no terminator added, so the result can be compared directly with
// what a file holds.
std::vector<std::uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(PlatformDataFolder, FollowsSetterThenEnvironment) {
    TempFolder tmp;
    setenv("INKSTRIDE_DATA_DIR", "", 1);
    setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
    EXPECT_EQ(engine::DataFolder(), tmp.path() / "inkstride");
    // A relative XDG_DATA_HOME is passed over rather than resolved against the working directory,
    // so the folder falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(engine::DataFolder(), std::filesystem::path("/home/someone/.local/share/inkstride"));
    // The program's own variable beats both of the others and is used as it stands, with no
    // "inkstride" added below it.
    setenv("INKSTRIDE_DATA_DIR", (tmp / "data").c_str(), 1);
    EXPECT_EQ(engine::DataFolder(), tmp / "data");
    engine::SetDataFolder(tmp / "set");
    EXPECT_EQ(engine::DataFolder(), tmp / "set");
    // An empty path withdraws the setter's choice and the environment counts again. The choice is
    // process-wide, so leaving it set would carry over into later tests.
    engine::SetDataFolder({});
    EXPECT_EQ(engine::DataFolder(), tmp / "data");
}

TEST(PlatformAtomicFile, ReplacesWholeFilesAndCreatesTheFolder) {
    TempFolder tmp;
    auto path = tmp / "sub" / "save.dat";
    // "sub" does not exist yet, so this first write has to create it.
    ASSERT_TRUE(engine::WriteFileAtomically(path, Text("first version, rather long")));
    // The second text is shorter than the first, so writing over the old file in place without
    // cutting it would leave a tail of the first version.
    ASSERT_TRUE(engine::WriteFileAtomically(path, Text("second")));
    EXPECT_EQ(ReadFileBytes(path), Text("second"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / "sub"),
                            std::filesystem::directory_iterator()),
              1);
}

// A scratch folder's writes skip only the flush: they land whole, in that folder and below it.
TEST(PlatformAtomicFile, ScratchFolderCoversItsOwnTreeOnly) {
    TempFolder tmp;
    engine::SetScratchFolder(tmp / "race");
    // Membership goes by path parts, not by text: "race-b" begins with the same letters but is a
    // sibling, "race/." is still the folder itself, and "race/.." steps out of it.
    const struct {
        std::filesystem::path path;
        bool scratch;
    } cases[] = {
        {tmp / "race" / "gamedata.sav", true},         {tmp / "race" / "cloud" / "slot.sav", true},
        {tmp / "race" / "." / "gamedata.sav", true},   {tmp / "race-b" / "gamedata.sav", false},
        {tmp / "race" / ".." / "gamedata.sav", false}, {tmp / "gamedata.sav", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::InScratchFolder(c.path), c.scratch) << c.path;
        ASSERT_TRUE(engine::WriteFileAtomically(c.path, Text("whole"))) << c.path;
        EXPECT_EQ(ReadFileBytes(c.path), Text("whole")) << c.path;
    }
    // Clearing the folder ends the exemption for the same path that counted as scratch above, and
    // keeps it from reaching later tests.
    engine::SetScratchFolder({});
    EXPECT_FALSE(engine::InScratchFolder(tmp / "race" / "gamedata.sav"));
}

TEST(PlatformAtomicFile, AFailedWriteLeavesTheOldFileWhole) {
    TempFolder tmp;
    auto path = tmp / "save.dat";
    ASSERT_TRUE(engine::WriteFileAtomically(path, Text("the player's progress")));

    // A file-size limit makes the write fail part way, as a full disk does.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
    // process could not raise that one again.
    rlimit small = old;
    // With SIGXFSZ ignored, a write past 4096 bytes returns an error instead of ending the
    // process. The 100,000 bytes below go well beyond it.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool ok = engine::WriteFileAtomically(path, std::vector<std::uint8_t>(100'000, 'x'), &error);
    // The limit holds for the whole process, so it is lifted before any expectation can fail and
    // print, as the test's own output may be going to a file.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFileBytes(path), Text("the player's progress"));
    // The part-written temporary file must be gone too, not just the old save kept.
    EXPECT_EQ(tmp.Files(), std::vector<std::string>{"save.dat"});
}

TEST(PlatformAtomicFile, ReadsWithinALimitAndMovesFilesAside) {
    TempFolder tmp;
    EXPECT_EQ(engine::ReadWholeFile(tmp / "none", 10).status, engine::FileReadStatus::Missing);
    WriteFileBytes(tmp / "f", Text("0123456789"));
    // The limit is inclusive: ten bytes are too many for a limit of 9 and fit a limit of 10.
    EXPECT_EQ(engine::ReadWholeFile(tmp / "f", 9).status, engine::FileReadStatus::TooLarge);
    auto read = engine::ReadWholeFile(tmp / "f", 10);
    ASSERT_EQ(read.status, engine::FileReadStatus::Ok);
    EXPECT_EQ(read.bytes, Text("0123456789"));
    EXPECT_EQ(engine::ReadWholeFile(tmp.path(), 10).status, engine::FileReadStatus::NotRegular);

    auto first = engine::MoveFileAside(tmp / "f", "unreadable");
    // The same name is used again so that the second move, with the same reason, meets a file
    // already set aside and must pick another name instead of replacing it.
    WriteFileBytes(tmp / "f", Text("again"));
    auto second = engine::MoveFileAside(tmp / "f", "unreadable");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(first->filename().string().rfind("f.unreadable-", 0), 0u);
    EXPECT_EQ(ReadFileBytes(*first), Text("0123456789"));
    EXPECT_EQ(ReadFileBytes(*second), Text("again"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "f"));
}

TEST(PlatformPreferences, TypedValuesSurviveASave) {
    TempFolder tmp;
    {
        // This store lives in its own block, so the values checked afterwards come from a second
        // store that has only the file to go by.
        engine::PreferenceStore prefs(tmp / "preferences.json");
        EXPECT_FALSE(prefs.HasKey("vibration"));
        EXPECT_EQ(prefs.GetInt("vibration", 1), 1);
        prefs.SetInt("vibration", 0);
        prefs.SetFloat("volume", 0.3f);
        prefs.SetString("name", "Ada");
        ASSERT_TRUE(prefs.Save());
    }
    engine::PreferenceStore prefs(tmp / "preferences.json");
    EXPECT_TRUE(prefs.HasKey("vibration"));
    EXPECT_EQ(prefs.GetInt("vibration", 1), 0);
    // Compared exactly: the float must come back from its text form as the same value, not merely
    // a close one.
    EXPECT_EQ(prefs.GetFloat("volume"), 0.3f);
    EXPECT_EQ(prefs.GetString("name"), "Ada");
    // Another type under the key reads as the default.
    EXPECT_EQ(prefs.GetInt("volume", 7), 7);
    EXPECT_EQ(prefs.GetString("vibration", "none"), "none");
    // The exception to the rule above: a stored integer does read as a float, so this gives the
    // stored 0 and not the default 2.
    EXPECT_EQ(prefs.GetFloat("vibration", 2.0f), 0.0f);
    prefs.DeleteKey("vibration");
    EXPECT_FALSE(prefs.HasKey("vibration"));
}

TEST(PlatformPreferences, AnIntegerOfAnotherKindGivesOneWarningAndTheDefault) {
    // Each value is valid JSON but no 32-bit integer. Several would turn into 0 if converted
    // loosely: false, 0.5 cut to a whole number, and 4294967296, which is 2^32 and wraps to 0. The
    // default of 1 tells such a conversion from a proper refusal.
    const char* stored[] = {"\"0\"", "false", "0.5", "null", "[0]", "4294967296"};
    for (const char* value : stored) {
        TempFolder tmp;
        WriteFileText(tmp / "preferences.json", std::string("{\"vibration\": ") + value + "}");
        engine::PreferenceStore prefs(tmp / "preferences.json");
        std::vector<std::string> warnings;
        prefs.SetWarningSink([&](const std::string& w) { warnings.push_back(w); });
        EXPECT_EQ(prefs.GetInt("vibration", 1), 1) << value;
        ASSERT_EQ(warnings.size(), 1u) << value;
        EXPECT_NE(warnings[0].find("'vibration'"), std::string::npos) << warnings[0];
    }
}

TEST(PlatformPreferences, ADamagedFileGivesDefaultsAndIsKept) {
    // Three kinds of damage: an object cut short, valid JSON whose top level is not an object, and
    // bytes that are not UTF-8.
    const char* damaged[] = {"{\"vibration\": 0", "[1, 2]", "\xff\xfe"};
    for (const char* text : damaged) {
        TempFolder tmp;
        WriteFileText(tmp / "preferences.json", text);
        engine::PreferenceStore prefs(tmp / "preferences.json");
        std::vector<std::string> warnings;
        // The sink is attached after construction and must still hear about the file, so a warning
        // may not be lost before this point.
        prefs.SetWarningSink([&](const std::string& w) { warnings.push_back(w); });

        EXPECT_EQ(prefs.GetInt("vibration", 1), 1) << text;
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_NE(warnings[0].find("preferences.json"), std::string::npos);

        // The damaged file was moved aside and survives the next save.
        prefs.SetInt("vibration", 0);
        ASSERT_TRUE(prefs.Save());
        std::vector<std::string> files = tmp.Files();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "preferences.json");
        // The copy set aside must hold the damaged bytes unchanged, so its contents can still be
        // recovered by hand.
        EXPECT_EQ(ReadFileBytes(tmp / files[1]), Text(text));
    }
}

TEST(PlatformPreferences, SharedStoreFollowsTheDataFolder) {
    TempFolder tmp;
    engine::SetDataFolder(tmp / "a");
    engine::PreferenceStore::Shared().SetInt("vibration", 0);
    ASSERT_TRUE(engine::PreferenceStore::Shared().Save());
    EXPECT_TRUE(std::filesystem::exists(tmp / "a" / "preferences.json"));
    engine::SetDataFolder(tmp / "b");
    // The shared store must drop the values of folder "a" once the data folder moves; "b" has no
    // file, so the key is absent.
    EXPECT_FALSE(engine::PreferenceStore::Shared().HasKey("vibration"));
    engine::SetDataFolder({});
}

TEST(PlatformPng, EncodesPixelsThatDecodeBack) {
    engine::RgbaImage image(3, 2, 0x10203040);
    // One pixel in the last column and row differs from the fill; in a plain image, flipped or
    // mirrored rows would go unnoticed.
    image.Pixel(2, 1)[0] = 0xFF;
    std::vector<std::uint8_t> png = engine::EncodePng(image);
    // A PNG file opens with an eight-byte signature whose second byte is 'P'. The size check also
    // guards the index below.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    int w = 0, h = 0, n = 0;
    unsigned char* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), pixels));
    stbi_image_free(pixels);
    EXPECT_TRUE(engine::EncodePng(engine::RgbaImage()).empty());
}

}  // namespace

namespace {

TEST(PlatformAtomicFile, SpecialFilesAreNotRegularAndNeverBlock) {
    TempFolder tmp;
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that opens it plainly would hang this test.
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(tmp / "folder");
    // The link leads to a device that never ends, so the type has to be judged on the link's
    // target.
    std::filesystem::create_symlink("/dev/zero", tmp / "zero");
    for (const char* name : {"fifo", "folder", "zero"}) {
        const auto read = engine::ReadWholeFile(tmp / name, 1024);
        EXPECT_EQ(read.status, engine::FileReadStatus::NotRegular) << name;
        EXPECT_NE(read.error.find("not a regular file"), std::string::npos) << read.error;
    }
    // A file named by the user may be a device or a pipe; it is read within the bound.
    EXPECT_EQ(engine::ReadUserFile("/dev/zero", 1024).status, engine::FileReadStatus::TooLarge);
    EXPECT_EQ(engine::ReadUserFile(tmp / "folder", 1024).status,
              engine::FileReadStatus::NotRegular);
}

TEST(PlatformAtomicFile, AWriteGoesThroughALinkAndTheLinkStays) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "synced");
    WriteFileText(tmp / "synced" / "save.dat", "old");
    // The target is relative to the folder that holds the link, not to the working directory, and
    // must be resolved that way.
    std::filesystem::create_symlink("synced/save.dat", tmp / "save.dat");
    ASSERT_TRUE(engine::WriteFileAtomically(tmp / "save.dat", Text("new")));
    // Renaming a temporary file onto the link's own name would have replaced the link with a
    // regular file and left the synced one old.
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "save.dat"));
    EXPECT_EQ(ReadFileBytes(tmp / "synced" / "save.dat"), Text("new"));
    // A link to a file that does not exist yet makes that file.
    std::filesystem::create_symlink(tmp / "synced" / "later.dat", tmp / "later.dat");
    ASSERT_TRUE(engine::WriteFileAtomically(tmp / "later.dat", Text("made")));
    EXPECT_EQ(ReadFileBytes(tmp / "synced" / "later.dat"), Text("made"));
    // A loop of links is refused with a reason.
    std::filesystem::create_symlink("b", tmp / "a");
    // "a" leads to "b" and "b" back to "a", so following them never reaches a file.
    std::filesystem::create_symlink("a", tmp / "b");
    std::string error;
    int code = 0;
    EXPECT_FALSE(engine::WriteFileAtomically(tmp / "a", Text("x"), &error, &code));
    EXPECT_EQ(code, ELOOP);
    EXPECT_NE(error.find("links"), std::string::npos) << error;
}

TEST(PlatformFileWriteQueue, WritesEveryFileInOrderAndReportsOnTheMainLoop) {
    TempFolder tmp;
    // Stands in for the main loop: work handed over by the queue is only collected here, under the
    // mutex since it may come from the worker, and is run by hand further down. The list and the
    // outcomes are declared outside the block because they must outlive the queue.
    std::vector<std::function<void()>> mainLoop;
    std::mutex mainLoopMutex;
    std::vector<std::string> outcomes;
    {
        engine::FileWriteQueue queue([&](std::function<void()> work) {
            std::lock_guard lock(mainLoopMutex);
            mainLoop.push_back(std::move(work));
        });
        for (int i = 0; i < 50; ++i) {
            // All fifty writes go to one path, and none may be merged away, since each owes an
            // outcome. The callback keeps its own copy of i because it runs after the loop has
            // ended.
            queue.Write(tmp / "save.dat", Text("save " + std::to_string(i)),
                        [&, i](const engine::FileWriteOutcome& o) {
                            outcomes.push_back(std::to_string(i) + (o.ok ? " ok" : " failed"));
                        });
        }
        // A write into a folder that cannot exist fails, in its turn.
        WriteFileText(tmp / "plain", "a file, not a folder");
        queue.Write(tmp / "plain" / "save.dat", Text("x"), [&](const engine::FileWriteOutcome& o) {
            outcomes.push_back(o.ok ? "last ok" : "last failed");
        });
        // A failure must not stop the queue, so this write still lands. It has no callback, which
        // is why 52 writes give 51 outcomes.
        queue.Write(tmp / "other.dat", Text("queued last"));
        // Nothing runs on the worker: outcomes wait for the main loop.
        EXPECT_TRUE(outcomes.empty());
    }  // the queue finishes its writes before it goes
    EXPECT_EQ(ReadFileBytes(tmp / "save.dat"), Text("save 49"));
    EXPECT_EQ(ReadFileBytes(tmp / "other.dat"), Text("queued last"));
    // The queue is gone by now and nothing else adds to the list, so it is walked without the
    // lock.
    for (auto& work : mainLoop)
        work();
    ASSERT_EQ(outcomes.size(), 51u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(outcomes[static_cast<std::size_t>(i)], std::to_string(i) + " ok");
    EXPECT_EQ(outcomes.back(), "last failed");
}

TEST(PlatformFileWriteQueue, FlushWaitsForWhatWasQueued) {
    TempFolder tmp;
    // Work is run on the spot on whichever thread hands it over; these writes carry no callbacks,
    // so no test data is shared between threads.
    engine::FileWriteQueue queue([](std::function<void()> work) { work(); });
    for (int i = 0; i < 10; ++i)
        queue.Write(tmp / ("f" + std::to_string(i)), Text("x"));
    queue.Flush();
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(tmp.Files().size(), 10u);
}

TEST(PlatformStopSignals, TermAndIntAskForAStopInsteadOfEndingTheProcess) {
    // Must come before the first raise, as the default action of SIGINT would end the test
    // program.
    engine::InstallStopSignals();
    // The request is process-wide state, so this holds only if nothing earlier in the same process
    // has asked for a stop.
    EXPECT_FALSE(engine::StopRequested());
    // raise returns only after the handler has run on this thread, so the result can be checked at
    // once without waiting.
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(engine::StopRequested()) << "still running, and asked to stop";
    EXPECT_EQ(engine::StopSignal(), SIGINT);
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The latest signal replaces the one recorded before it.
    EXPECT_EQ(engine::StopSignal(), SIGTERM);
}

}  // namespace
