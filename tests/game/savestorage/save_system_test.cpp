/*
 * Drives the save system through its static interface and checks the results from outside: the
 * bytes on disk or in the settings store, the events raised, the messages logged and what loading
 * returns. The settings, callbacks and data folder are process-wide, so the fixture gives each
 * test its own folder, starts from reset settings and undoes the changes afterwards. Its listeners
 * copy the arguments of the save and load events into two lists that the tests inspect. Failures
 * are provoked with planted files, a failing writer, a failing serializer, a small size limit and
 * a lock held on the data folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "game/savestorage/save_system.h"
#include "stored_record.h"

using namespace game;
namespace fs = std::filesystem;

namespace {
// An unreadable file becomes the text "<missing>", so a comparison fails with a readable message
// and the test goes on.
std::string Slurp(const fs::path& p) { return engine::ReadFile(p.string()).value_or("<missing>"); }
// Writes raw bytes without the save system, which lets a test plant a damaged save. The temporary
// stream closes at the end of its statement, so the file is complete on return.
void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// One folder per test process, removed after the last test: the settings store writes its old
// file when it moves to the next test's folder, so per-test folders cannot be removed earlier.
fs::path ProcessFolder() { return fs::temp_directory_path() / ("brawlora-save-test-" + std::to_string(::getpid())); }
class ProcessFolderCleanup : public ::testing::Environment {
public:
    // Runs once, after the last test, when no test needs its folder any more.
    void TearDown() override { fs::remove_all(ProcessFolder()); }
};
// Registration happens during static initialization, before the tests start. GoogleTest takes
// ownership of the object and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const g_cleanup =
    ::testing::AddGlobalTestEnvironment(new ProcessFolderCleanup);

// The arguments of one raised event, copied so that they can be checked after the call has ended.
// The encoder is not kept.
struct Raised {
    std::string identifier;
    bool encode = false;
    std::string password;
    SerializerPtr serializer;
    // Compared by address, since the built-in encodings are handed out as references to shared
    // objects.
    const TextEncoding* encoding = nullptr;
    SaveGamePath path{};
    // Stays empty when the saved object is of another type, such as the plain numbers some tests
    // save.
    std::optional<StoredGameData> record;
};

class SaveSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = ProcessFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The same test can run twice in one process, for instance with --gtest_repeat, and would
        // otherwise find its old files.
        fs::remove_all(root);
        fs::create_directories(root);
        engine::Paths::SetUserDataDir((root / "user").string());
        engine::Application::SetFileAccessSupported(true);
        SaveSystem::ResetSettings();
        // Makes a listener bound to one of the two lists. It holds a reference, so it must be
        // removed before the fixture is destroyed; TearDown does that.
        auto record = [](std::vector<Raised>& into) {
            return [&into](const SavedObject& obj, const std::string& id, bool encode, const std::string& password,
                           const SerializerPtr& serializer, const EncoderPtr&, const TextEncoding* encoding,
                           SaveGamePath path) {
                Raised r{id, encode, password, serializer, encoding, path, std::nullopt};
                if (const auto* p = obj.As<StoredGameData>()) r.record = *p;
                into.push_back(r);
            };
        };
        SaveSystem::OnSaved.Add(record(saved));
        SaveSystem::OnLoaded.Add(record(loaded));
    }
    // The order matters: listeners and callbacks go first, because they may refer to locals of a
    // test body that has already ended. The preferences are then emptied and flushed before the
    // data folder is given up.
    void TearDown() override {
        SaveSystem::OnSaved.Clear();
        SaveSystem::OnLoaded.Clear();
        SaveSystem::SaveCallback = nullptr;
        SaveSystem::LoadCallback = nullptr;
        SaveSystem::ResetSettings();
        engine::Application::SetFileAccessSupported(true);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::Save();
        engine::Paths::SetUserDataDir("");
        ::unsetenv("BRAWLORA_CONTENT_DIR");
    }
    // Asks for the folder on each call, so it follows the one chosen in SetUp.
    fs::path saves() const { return engine::Paths::PersistentDataDir(); }

    // The data folder is "user" below this. Siblings such as "outside" and "elsewhere" therefore
    // lie beyond the save system's own folders but are still cleaned up.
    fs::path root;
    // In the order raised, so back() is the latest event.
    std::vector<Raised> saved, loaded;
    engine::LogCapture log;
};
} // namespace

TEST_F(SaveSystemTest, DefaultSaveIsUnencodedJsonWithByteOrderMarkInThePersistentFolder) {
    std::vector<std::string> order;
    // Both lambdas write to the same list, which shows their relative order: the single callback
    // runs before the event's listeners.
    SaveSystem::SaveCallback = [&](auto&&...) { order.push_back("callback"); };
    SaveSystem::OnSaved.Add([&](auto&&...) { order.push_back("event"); });
    const StoredGameData r = FreshRecord();
    EXPECT_TRUE(SaveSystem::Save("SAVE_DATA_KEY", r));

    const std::string file = Slurp(saves() / "SAVE_DATA_KEY");
    // Three bytes of byte-order mark, then the opening brace of the JSON.
    EXPECT_EQ(file.substr(0, 4), "\xEF\xBB\xBF{");
    // Also pins the member order and the lack of spaces between members.
    EXPECT_NE(file.find("\"coinAmount\":100,\"gemAmount\":2"), std::string::npos);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "event"}));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].identifier, "SAVE_DATA_KEY");
    EXPECT_FALSE(saved[0].encode);
    EXPECT_EQ(saved[0].password, "q!w7rt&u*9z2x#v");
    EXPECT_EQ(saved[0].serializer->Name(), "SaveGameJsonSerializer");
    // The same object, not just an equal encoding.
    EXPECT_EQ(saved[0].encoding, &TextEncoding::UTF8());
    EXPECT_EQ(saved[0].path, SaveGamePath::PersistentDataPath);
    EXPECT_EQ(saved[0].record, r);

    LoadStatus status{};
    // The long form, with null for serializer, encoder and encoding. Its last argument is optional
    // and receives how the load went, which the returned record alone cannot tell.
    EXPECT_EQ(SaveSystem::Load("SAVE_DATA_KEY", StoredGameData{}, false, "", nullptr, nullptr, nullptr,
                               SaveGamePath::PersistentDataPath, &status),
              r);
    EXPECT_EQ(status, LoadStatus::Found);
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("SAVE_DATA_KEY"), r);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].record, r);
    EXPECT_EQ(loaded[0].serializer->Name(), "SaveGameJsonSerializer"); // a missing serializer is the default
}

TEST_F(SaveSystemTest, LoadingWhatWasNeverSavedReturnsTheDefaultWithAWarningAndNoEvent) {
    int callbacks = 0;
    SaveSystem::LoadCallback = [&](auto&&...) { ++callbacks; };
    StoredGameData fallback;
    fallback.coinAmount = 7;
    LoadStatus status{};
    EXPECT_EQ(SaveSystem::Load("never", fallback, false, "", nullptr, nullptr, nullptr,
                               SaveGamePath::PersistentDataPath, &status)
                  .coinAmount,
              7);
    EXPECT_EQ(status, LoadStatus::Missing);
    // Without a given default the result is a value-initialized T: a default record, an empty
    // optional or 0. The optional form lets a caller tell "nothing loaded" from a record that
    // happens to equal the default.
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("never"), StoredGameData{});
    EXPECT_FALSE(SaveSystem::Load<std::optional<StoredGameData>>("never"));
    EXPECT_EQ(SaveSystem::Load<int>("never"), 0);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(callbacks, 0);
    // One warning for each of the four loads above.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "The specified identifier (never) does not exists. please use Exists () to check for existent "
                        "before calling Load.\nreturning the default(T) instance."), 4);
}

TEST_F(SaveSystemTest, AnUnreadableSaveGivesTheDefaultStillRaisesTheEventsAndSaysSo) {
    StoredGameData fallback;
    fallback.level = 3;
    struct Case { const char* what; std::string bytes; };
    // The last case is valid JSON of 16 bytes followed by 200 spaces, 216 bytes in all, so its
    // size alone makes it unreadable. The garbage needs an explicit length because it starts with
    // a zero byte.
    const Case cases[] = {
        {"damaged JSON", "\xEF\xBB\xBF{\"coinAmount\":1"},
        {"binary garbage", std::string("\x00\xff\x10\x80", 4)},
        {"too large", "{\"coinAmount\":1}" + std::string(200, ' ')},
    };
    // The first two cases are 18 and 4 bytes, well below this, so they fail for their content and
    // not for their size.
    SaveSystem::SetMaxLoadBytes(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(saves() / "SAVE_DATA_KEY", c.bytes);
        // Cleared for each case, so the counts below belong to a single load.
        loaded.clear();
        log.Clear();
        LoadStatus status{};
        const StoredGameData got = SaveSystem::Load("SAVE_DATA_KEY", fallback, false, "", nullptr, nullptr, nullptr,
                                                    SaveGamePath::PersistentDataPath, &status);
        EXPECT_EQ(got, fallback);
        EXPECT_EQ(status, LoadStatus::Unreadable);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].record, fallback);
        // Counted before the optional load below, which is a second attempt at the same file.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        // An optional is empty for an unreadable save as well as for a missing one; the status
        // tells the two apart.
        EXPECT_FALSE(SaveSystem::Load<std::optional<StoredGameData>>("SAVE_DATA_KEY"));
    }
}

TEST_F(SaveSystemTest, EncodedSavesReadBackOnlyWithTheSamePassword) {
    const StoredGameData r = FreshRecord();
    EXPECT_TRUE(SaveSystem::Save("slot", r, true));
    const std::string file = Slurp(saves() / "slot");
    ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    // The file holds the encoder's text of the Base64 of the serialized bytes.
    const std::string inner = SaveGameSimpleEncoder().Decode(file.substr(3), SaveSystem::kDefaultEncodePassword);
    // The serialized bytes carry a byte-order mark of their own, inside the encoded text, besides
    // the one that starts the file.
    EXPECT_EQ(Base64Decode(inner).substr(0, 4), "\xEF\xBB\xBF{");
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("slot", true, SaveSystem::kDefaultEncodePassword), r);
    EXPECT_EQ(SaveSystem::Load("slot", StoredGameData{}, true), r);

    loaded.clear();
    // With encoding on, a password that does not fit throws instead of giving the default, and it
    // does so before the load event.
    EXPECT_THROW(SaveSystem::Load<StoredGameData>("slot", true, "another password"), SaveDecodeError);
    EXPECT_THROW(SaveSystem::Load<StoredGameData>("slot", true, std::string()), SaveDecodeError);
    EXPECT_TRUE(loaded.empty());
    // Reading an encoded save as plain JSON is unreadable, not a crash.
    LoadStatus status{};
    SaveSystem::Load("slot", StoredGameData{}, false, "", nullptr, nullptr, nullptr, SaveGamePath::PersistentDataPath,
                     &status);
    EXPECT_EQ(status, LoadStatus::Unreadable);
}

// In C++ a string literal converts to bool more readily than to std::string, so "pw" could be
// taken for the encode flag. The recorded password shows that it is not.
TEST_F(SaveSystemTest, AStringLiteralThirdArgumentIsThePassword) {
    SaveSystem::SetEncode(true);
    const StoredGameData r = FreshRecord();
    EXPECT_TRUE(SaveSystem::Save("slot", r, "pw"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].encode);
    EXPECT_EQ(saved[0].password, "pw");
    EXPECT_EQ(SaveSystem::Load("slot", StoredGameData{}, "pw"), r);
    EXPECT_THROW(SaveSystem::Load<StoredGameData>("slot"), SaveDecodeError);  // the default password does not fit

    SaveSystem::SetEncode(false); // the setting decides whether the password is used
    EXPECT_TRUE(SaveSystem::Save("plain", r, "pw"));
    // Plain JSON, although a password was given.
    EXPECT_EQ(Slurp(saves() / "plain").substr(0, 4), "\xEF\xBB\xBF{");
}

TEST_F(SaveSystemTest, OtherSerializersPathKindsAndAbsoluteIdentifiersWork) {
    const StoredGameData r = FreshRecord();
    auto xml = std::make_shared<SaveGameXmlSerializer>();
    EXPECT_TRUE(SaveSystem::Save("x.xml", r, SerializerPtr(xml)));
    // The XML text starts the file directly, with no byte-order mark in front as JSON has under
    // the same default encoding.
    EXPECT_EQ(Slurp(saves() / "x.xml").substr(0, 5), "<?xml");
    // The load names the XML serializer again, because the default one reads JSON.
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("x.xml", SerializerPtr(xml)), r);
    EXPECT_TRUE(SaveSystem::Save("x.bin", r, SerializerPtr(std::make_shared<SaveGameBinarySerializer>())));
    EXPECT_EQ(SaveSystem::Load("x.bin", StoredGameData{}, SerializerPtr(std::make_shared<SaveGameBinarySerializer>())),
              r);

    // Saving creates the missing parent folder "in".
    EXPECT_TRUE(SaveSystem::Save("in/data", r, SaveGamePath::DataPath));
    EXPECT_TRUE(fs::is_regular_file(root / "user" / "data" / "in" / "data"));
    // Without a path kind the persistent folder is searched, so a save in the data folder is not
    // found there.
    EXPECT_FALSE(SaveSystem::Exists("in/data"));
    EXPECT_TRUE(SaveSystem::Exists("in/data", SaveGamePath::DataPath));

    const std::string absolute = (root / "elsewhere" / "save.json").string();
    EXPECT_TRUE(SaveSystem::IsFilePath(absolute));
    EXPECT_FALSE(SaveSystem::IsFilePath("relative/save.json"));
    // An absolute identifier is used as it is, so both kinds lead to the same file.
    for (SaveGamePath kind : {SaveGamePath::PersistentDataPath, SaveGamePath::DataPath}) {
        EXPECT_EQ(SaveSystem::ResolvePath(absolute, kind), absolute);
        EXPECT_TRUE(SaveSystem::Save(absolute, r, kind));
        EXPECT_TRUE(SaveSystem::Exists(absolute, kind));
    }
    EXPECT_EQ(saved.back().identifier, absolute); // events see the identifier as given
    EXPECT_EQ(SaveSystem::Load<StoredGameData>(absolute), r);
    SaveSystem::Delete(absolute);
    EXPECT_FALSE(fs::exists(absolute));
}

TEST_F(SaveSystemTest, IdentifiersThatAreEmptyOrLeaveTheirBaseAreRefusedBeforeAnythingIsTouched) {
    const StoredGameData r;
    // "a/.." comes back to the base folder itself and "a/../../outside" ends one level above it.
    // The last one has an explicit length to keep its zero byte, at which a C string would end and
    // name the file "a" instead.
    const std::string bad[] = {"", "..", "../outside", "a/../../outside", "a/..", std::string("a\0b", 3)};
    for (const std::string& id : bad) {
        SCOPED_TRACE(id);
        EXPECT_THROW(SaveSystem::Save(id, r), SaveArgumentError);
        EXPECT_THROW(SaveSystem::Load<StoredGameData>(id), SaveArgumentError);
        EXPECT_THROW(SaveSystem::Exists(id), SaveArgumentError);
        EXPECT_THROW(SaveSystem::Delete(id), SaveArgumentError);
    }
    // Listings refuse a climbing path too, though they may be called without one to list the base.
    EXPECT_THROW(SaveSystem::GetFiles("../"), SaveArgumentError);
    try {
        SaveSystem::Save("", r);
    } catch (const SaveArgumentError& e) {
        // The throw itself is asserted in the loop above; this looks at which argument the error
        // names.
        EXPECT_EQ(e.paramName(), "identifier");
    }
    EXPECT_FALSE(fs::exists(root / "user" / "outside"));
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(SaveSystem::Save("..dots are fine..", r)); // only whole ".." segments climb
}

TEST_F(SaveSystemTest, ExistsDeleteAndListingsSeeFilesAndDirectories) {
    SaveSystem::Delete("nothing"); // deleting what is not there does nothing
    EXPECT_TRUE(SaveSystem::Save("slot/a", 1));
    EXPECT_TRUE(SaveSystem::Save("slot/b", 2));
    EXPECT_TRUE(SaveSystem::Save("slot/sub/c", 3));
    EXPECT_TRUE(SaveSystem::Save("top", 4));
    EXPECT_TRUE(SaveSystem::Exists("slot")); // a directory counts
    EXPECT_TRUE(SaveSystem::Exists("slot/a"));

    // Keeps the order of the listing. Directory iteration promises none, so the comparisons below
    // also require the listing to be sorted.
    auto names = [](const std::vector<fs::directory_entry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.path().filename().string());
        return out;
    };
    // "c" is absent because a listing covers one level and does not enter "sub".
    EXPECT_EQ(names(SaveSystem::GetFiles("slot")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(SaveSystem::GetDirectories("slot")), std::vector<std::string>{"sub"});
    EXPECT_EQ(names(SaveSystem::GetFiles()), std::vector<std::string>{"top"});
    EXPECT_EQ(names(SaveSystem::GetDirectories()), std::vector<std::string>{"slot"});
    EXPECT_TRUE(SaveSystem::GetFiles("missing").empty());
    EXPECT_TRUE(SaveSystem::GetFiles("top").empty()); // a file is not a directory

    // The name exists, so this is not the missing case that would return a default.
    EXPECT_THROW(SaveSystem::Load<int>("slot"), SaveIOError); // a directory is not a save
    SaveSystem::Delete("slot/a");
    EXPECT_FALSE(SaveSystem::Exists("slot/a"));
    EXPECT_EQ(SaveSystem::Load<int>("slot/b"), 2);
}

TEST_F(SaveSystemTest, DeleteAllEmptiesOnlyTheSaveFolderAndKeepsTheSettings) {
    engine::PlayerPrefs::SetString("JoystickPosition", "right");
    // Flushed first, so that there is a settings file on disk which DeleteAll could remove.
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_TRUE(SaveSystem::Save("SAVE_DATA_KEY", FreshRecord()));
    EXPECT_TRUE(SaveSystem::Save("deep/er/file", 1));
    Put(root / "outside" / "keep", "keep");
    // A link inside the save folder to a folder outside it. Deleting through it would take "keep"
    // along.
    fs::create_directory_symlink(root / "outside", saves() / "link");

    SaveSystem::DeleteAll();
    EXPECT_TRUE(log.Contains("SaveGame => DeleteAll()"));
    EXPECT_TRUE(fs::is_directory(saves()));
    EXPECT_TRUE(fs::is_empty(saves()));
    EXPECT_EQ(Slurp(root / "outside" / "keep"), "keep"); // a link is removed, not followed
    EXPECT_TRUE(fs::exists(engine::Paths::SettingsFile()));
    // Rereads the file, so the value checked next comes from disk and not from memory.
    engine::SettingsStore::Global().Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetString("JoystickPosition"), "right");

    // Saving still works in the emptied folder, and it gives Clear something to remove.
    EXPECT_TRUE(SaveSystem::Save("again", 1));
    // Without this the message of the earlier DeleteAll would still be found below.
    log.Clear();
    SaveSystem::Clear();
    EXPECT_TRUE(fs::is_empty(saves()));
    EXPECT_FALSE(log.Contains("DeleteAll()")); // Clear says nothing

    // The data folder is the game's own, never the shipped content: deleting there leaves it alone.
    fs::create_directories(root / "content");
    std::ofstream(root / "content" / "keep.txt") << "shipped";
    ::setenv("BRAWLORA_CONTENT_DIR", (root / "content").c_str(), 1);
    EXPECT_TRUE(SaveSystem::Save("in-data", 1, SaveGamePath::DataPath));
    SaveSystem::DeleteAll(SaveGamePath::DataPath);
    EXPECT_TRUE(fs::exists(root / "content" / "keep.txt"));
    EXPECT_FALSE(fs::exists(root / "user" / "data" / "in-data"));
}

TEST_F(SaveSystemTest, WithoutFileAccessEverythingGoesToTheSettingsStore) {
    engine::Application::SetFileAccessSupported(false);
    EXPECT_FALSE(SaveSystem::IOSupported());
    const StoredGameData r = FreshRecord();
    EXPECT_TRUE(SaveSystem::Save("SAVE_DATA_KEY", r));
    // The resolved path that would have named the file serves as the key in the store.
    const std::string key = SaveSystem::ResolvePath("SAVE_DATA_KEY", SaveGamePath::PersistentDataPath);
    EXPECT_FALSE(fs::exists(key));
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(key));
    EXPECT_EQ(engine::PlayerPrefs::GetString(key).substr(0, 4), "\xEF\xBB\xBF{");
    EXPECT_TRUE(SaveSystem::Exists("SAVE_DATA_KEY"));
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("SAVE_DATA_KEY"), r);
    engine::SettingsStore::Global().Reload(); // the save was flushed to disk
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(key));

    // Encoded output is Base64 text, so it can be kept in a store of strings.
    EXPECT_TRUE(SaveSystem::Save("secret", r, true));
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("secret", true, SaveSystem::kDefaultEncodePassword), r);
    // Binary bytes that are not text (a negative number is 0xFF bytes) are refused rather than
    // mangled in the store.
    StoredGameData negative = r;
    negative.coinAmount = -1;
    EXPECT_THROW(SaveSystem::Save("bin", negative, SerializerPtr(std::make_shared<SaveGameBinarySerializer>())),
                 SaveIOError);
    // The refused save left no entry behind.
    EXPECT_FALSE(SaveSystem::Exists("bin"));

    SaveSystem::Delete("secret");
    EXPECT_FALSE(SaveSystem::Exists("secret"));
    // A key the save system did not write, to show how far DeleteAll reaches here.
    engine::PlayerPrefs::SetInt("SfxVolume", 1);
    SaveSystem::DeleteAll();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SfxVolume")); // the whole store, as on such platforms
    EXPECT_FALSE(SaveSystem::Exists("SAVE_DATA_KEY"));
    // Listing gives an empty result in this mode instead of an error.
    EXPECT_TRUE(SaveSystem::GetFiles().empty());
}

namespace {
// Writes half of the bytes to a temporary file beside the target, then fails like a full disk.
bool FailHalfWay(const std::string& path, const std::string& bytes, std::string* error) {
    std::ofstream(path + ".partial", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // Takes the temporary file away again, since the test counts what is left in the folder.
    fs::remove(path + ".partial");
    // The caller may pass null when it does not want the reason.
    if (error) *error = "No space left on device";
    return false;
}

// Writes part of the document, then fails.
class BrokenSerializer : public ISaveGameSerializer {
public:
    std::string_view Name() const override { return "BrokenSerializer"; }
    bool SerializeValue(const SaveValue&, const std::string&, std::ostream& stream, const TextEncoding&) override {
        // Output comes before the failure is reported, so a save streamed straight into its target
        // would leave a cut document there.
        stream << "{\"coinAm";
        return false;
    }
    // Needed to complete the interface; the test that uses this class loads with the default
    // serializer.
    std::optional<SaveValue> DeserializeValue(const std::string&, std::istream&, const TextEncoding&) override {
        return {};
    }
};
} // namespace

TEST_F(SaveSystemTest, ASaveThatFailsHalfWayKeepsThePreviousSaveAndRaisesNoEvent) {
    StoredGameData before = FreshRecord();
    EXPECT_TRUE(SaveSystem::Save("SAVE_DATA_KEY", before));
    saved.clear();
    StoredGameData after = before;
    after.coinAmount = 5000;

    // The two failures surface differently: a writer that fails makes Save throw, while a
    // serializer that returns false makes Save return false. Both log one error and leave the old
    // file in place.
    SaveSystem::SetFileWriter(FailHalfWay);
    int callbacks = 0;
    SaveSystem::SaveCallback = [&](auto&&...) { ++callbacks; };
    EXPECT_THROW(SaveSystem::Save("SAVE_DATA_KEY", after), SaveIOError);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "No space left on device"), 1);
    // Removes the failing writer, so the next failure comes from the serializer.
    SaveSystem::SetFileWriter(nullptr);

    log.Clear();
    EXPECT_FALSE(SaveSystem::Save("SAVE_DATA_KEY", after, SerializerPtr(std::make_shared<BrokenSerializer>())));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "SAVE_DATA_KEY"), 1);

    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("SAVE_DATA_KEY"), before);
    // The one entry is the previous save itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(saves()), fs::directory_iterator()), 1); // no leftovers
}

namespace {
struct SmallRecord {
    std::string text;
    // A record type states its own limit through this member. Here it is small enough to reach
    // with a short text.
    static constexpr std::size_t kMaxSavedBytes = 64;
    BRAWLORA_SAVE_RECORD(SmallRecord, text)
};
} // namespace

TEST_F(SaveSystemTest, ARecordsSizeLimitHoldsForWritingAndLoadingWithAndWithoutFileAccess) {
    for (const bool files : {true, false}) {
        engine::Application::SetFileAccessSupported(files);
        saved.clear();
        // {"text":""} is 11 bytes, so 64 - 3 - 11 leaves 50 letters and the save is exactly 64
        // bytes. One letter more makes 65 and is refused.
        const std::string fits(64 - 3 - std::string(R"({"text":""})").size(), 'a'); // the byte-order mark counts
        ASSERT_TRUE(SaveSystem::Save("small", SmallRecord{fits}));
        EXPECT_THROW(SaveSystem::Save("small", SmallRecord{fits + "a"}), SaveIOError);
        EXPECT_EQ(saved.size(), 1u); // no event for the refused save
        EXPECT_EQ(SaveSystem::Load<SmallRecord>("small").text, fits);
        // The log is not cleared between the two passes, so the second finds the message of the
        // first as well.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "more than the 64 a save may have; the previous save is kept"),
                  files ? 1 : 2);
    }
    engine::Application::SetFileAccessSupported(true);
    // The same bytes as a type without its own limit are fine; read as the small record they are refused.
    ASSERT_TRUE(SaveSystem::Save("small", std::string(100, 'b')));
    LoadStatus status{};
    const SmallRecord refused = SaveSystem::Load("small", SmallRecord{"default"}, false, "", nullptr, nullptr, nullptr,
                                                 SaveGamePath::PersistentDataPath, &status);
    EXPECT_EQ(status, LoadStatus::Unreadable);
    EXPECT_EQ(refused.text, "default");
    // The message confirms that the size was the reason, as this text would not fit the record's
    // shape either.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "more than the 64 a save may have; it was not loaded"), 1);
    // Wrapping the record in an optional must not lift its limit.
    EXPECT_EQ(MaxSavedBytesOf<std::optional<SmallRecord>>(), 64u);
}

TEST_F(SaveSystemTest, ACopyThatFindsItsDataFolderHeldElsewhereSavesAndDeletesNothing) {
    ASSERT_TRUE(SaveSystem::Save("record", StoredGameData{}));
    const std::string before = Slurp(saves() / "record");
    // Plays the other running copy. The lock lasts as long as this object, so it has to stay in
    // scope until the last check.
    engine::FileLock otherCopy =
        engine::FileLock::TryLock(engine::Paths::UserDataDir() + "/" + engine::Paths::kLockFileName);
    // The saves of the other tests work without a claim; it is this failed claim that turns
    // writing off.
    ASSERT_EQ(engine::Paths::ClaimUserDataDir(), engine::Paths::Claim::HeldElsewhere);
    StoredGameData changed;
    changed.coinAmount = 5;
    EXPECT_THROW(SaveSystem::Save("record", changed), SaveIOError);
    EXPECT_THROW(SaveSystem::Delete("record"), SaveIOError);
    EXPECT_THROW(SaveSystem::DeleteAll(), SaveIOError);
    EXPECT_EQ(Slurp(saves() / "record"), before);
    EXPECT_TRUE(SaveSystem::Load<std::optional<StoredGameData>>("record").has_value());  // reading goes on
    const fs::path elsewhere = root / "elsewhere" / "record";
    EXPECT_TRUE(SaveSystem::Save(elsewhere.string(), changed)); // outside the held folder
    // The first save and the one outside the folder; the refused save raised nothing.
    EXPECT_EQ(saved.size(), 2u);
    // The outcome of the claim is process-wide and would keep later tests from saving.
    engine::Paths::ReleaseUserDataDir();
}

TEST_F(SaveSystemTest, SettingsStartAtTheirDefaultsAndComeBackWhenCleared) {
    EXPECT_EQ(SaveSystem::Serializer()->Name(), "SaveGameJsonSerializer");
    // The setting is held through the base class, so the cast asks for the concrete type.
    EXPECT_NE(dynamic_cast<SaveGameSimpleEncoder*>(SaveSystem::Encoder().get()), nullptr);
    EXPECT_EQ(SaveSystem::DefaultEncoding(), &TextEncoding::UTF8());
    EXPECT_FALSE(SaveSystem::Encode());
    EXPECT_EQ(SaveSystem::SavePath(), SaveGamePath::PersistentDataPath);
    EXPECT_EQ(SaveSystem::EncodePassword(), "q!w7rt&u*9z2x#v");
    EXPECT_FALSE(SaveSystem::LogError());

    SaveSystem::SetSerializer(std::make_shared<SaveGameXmlSerializer>());
    EXPECT_EQ(SaveSystem::Serializer()->Name(), "SaveGameXmlSerializer");
    // Null does not leave a setting empty but brings its default back, as the checks below show.
    SaveSystem::SetSerializer(nullptr);
    SaveSystem::SetEncoder(nullptr);
    SaveSystem::SetDefaultEncoding(nullptr);
    EXPECT_EQ(SaveSystem::Serializer()->Name(), "SaveGameJsonSerializer");
    EXPECT_NE(SaveSystem::Encoder(), nullptr);
    EXPECT_EQ(SaveSystem::DefaultEncoding(), &TextEncoding::UTF8());

    ::setenv("BRAWLORA_SAVE_PASSWORD", "from the environment", 1);
    // The environment variable is picked up by the reset. TearDown resets again once the variable
    // is gone, so the password does not reach the next test.
    SaveSystem::ResetSettings();
    EXPECT_EQ(SaveSystem::EncodePassword(), "from the environment");
    ::unsetenv("BRAWLORA_SAVE_PASSWORD");
}

TEST_F(SaveSystemTest, EveryShortOverloadFillsTheRestFromTheSettings) {
    const StoredGameData r = FreshRecord();
    auto xml = SerializerPtr(std::make_shared<SaveGameXmlSerializer>());
    auto encoder = EncoderPtr(std::make_shared<SaveGameSimpleEncoder>());
    const TextEncoding* noBom = &TextEncoding::UTF8NoBOM();

    // The type of the third argument picks the overload, and the arguments left out come from the
    // settings.
    SaveSystem::Save("a", r, xml);
    EXPECT_EQ(saved.back().serializer, xml);
    SaveSystem::Save("a", r, encoder);
    EXPECT_EQ(saved.back().serializer->Name(), "SaveGameJsonSerializer");
    SaveSystem::Save("a", r, noBom);
    EXPECT_EQ(saved.back().encoding, noBom);
    // With this encoding the file starts at the brace, without the three mark bytes.
    EXPECT_EQ(Slurp(saves() / "a").substr(0, 1), "{");
    // Goes to another file, the "a" of the data folder; the save after it overwrites the one in
    // the persistent folder.
    SaveSystem::Save("a", r, SaveGamePath::DataPath);
    EXPECT_EQ(saved.back().path, SaveGamePath::DataPath);
    SaveSystem::Save("a", r, false);
    EXPECT_FALSE(saved.back().encode);
    EXPECT_EQ(saved.size(), 5u);

    EXPECT_EQ(SaveSystem::Load<StoredGameData>("a", encoder), r);
    // The last save wrote "a" with a byte-order mark, so reading it as the encoding without one
    // has to cope with the mark.
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("a", noBom), r);
    EXPECT_EQ(loaded.back().encoding, noBom);
    EXPECT_EQ(SaveSystem::Load<StoredGameData>("a", SaveGamePath::DataPath), r);
    EXPECT_EQ(loaded.back().path, SaveGamePath::DataPath);
    EXPECT_EQ(SaveSystem::Load("a", StoredGameData{}, encoder), r);
    EXPECT_EQ(SaveSystem::Load("a", StoredGameData{}, noBom), r);
    EXPECT_EQ(SaveSystem::Load("a", StoredGameData{}, SaveGamePath::DataPath), r);
    EXPECT_EQ(SaveSystem::Load("a", StoredGameData{}, false), r);
    // Three loads that name the type and four that pass a default, each raising one event.
    EXPECT_EQ(loaded.size(), 7u);

    // The setting changes what the short forms use.
    SaveSystem::SetSavePath(SaveGamePath::DataPath);
    SaveSystem::Save("b", r);
    EXPECT_TRUE(fs::exists(root / "user" / "data" / "b"));
    // Exists follows the changed setting too, so it looks where the short save wrote.
    EXPECT_TRUE(SaveSystem::Exists("b"));
}
