/*
 * Keeps serialized saves under an identifier, either as files below a base directory or, where
 * file access is not supported, as strings in PlayerPrefs. An identifier is checked, then resolved
 * to a path that serves as the file name or the settings key. Store optionally encodes the bytes,
 * enforces the size limit and writes them; Fetch applies the same steps backwards. Defaults for
 * serializer, encoder, encoding, password and limits live in one process-wide settings object that
 * is changed without locking. Storage failures are mostly logged and thrown as SaveIOError, while
 * a missing or oversized save yields an empty result.
 */
#include "game/savestorage/save_system.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"

namespace game {
namespace fs = std::filesystem;

namespace {
// Process-wide defaults. A null serializer, encoder or encoding means none has been chosen, and
// its getter fills it in on first use.
struct Settings {
    SerializerPtr serializer;
    EncoderPtr encoder;
    const TextEncoding* encoding = nullptr;
    bool encode = false;
    SaveGamePath savePath = SaveGamePath::PersistentDataPath;
    std::string encodePassword;
    bool logError = false;
    std::size_t maxLoadBytes = kMaxSerializedBytes;
    SaveSystem::FileWriter writer;

    Settings() {
        const char* env = std::getenv("BRAWLORA_SAVE_PASSWORD");
        // An unset variable and an empty one both select the built-in default.
        encodePassword = env && *env ? env : SaveSystem::kDefaultEncodePassword;
    }
};

// The settings are created on first use, so the environment variable is read then and not at
// program start.
Settings& State() {
    static Settings settings;
    return settings;
}

// Rejects identifiers before they are turned into a path. An absolute path names its own place and
// passes once it is free of NULs; a relative one may not have ".." as a whole segment, so "a/../b"
// is refused while "a..b" is accepted.
void CheckIdentifier(const std::string& identifier, bool allowEmpty) {
    if (identifier.empty() && !allowEmpty) throw SaveArgumentError("identifier", "Value cannot be null or empty.");
    if (identifier.find('\0') != std::string::npos)
        throw SaveArgumentError("identifier", "The identifier holds a NUL character.");
    if (SaveSystem::IsFilePath(identifier)) return;
    for (const fs::path& segment : fs::path(identifier))
        if (segment == "..") throw SaveArgumentError("identifier", "The identifier leaves its base directory.");
}

// File-system failures are logged and then reach the caller.
[[noreturn]] void Fail(const std::string& message) {
    engine::Log::Error(message);
    throw SaveIOError(message);
}

// The non-throwing overload is used, so a path whose status cannot be read counts as absent.
bool ExistsAt(const std::string& resolved) {
    if (!SaveSystem::IOSupported()) return engine::PlayerPrefs::HasKey(resolved);
    std::error_code ec;
    return fs::exists(resolved, ec);
}

// A copy of the game that found its data folder held by another one writes nothing there.
void RefuseIfHeldElsewhere(const std::string& path) {
    if (!engine::Paths::MayWrite(path))
        Fail("SaveGame => " + path + " was not written: another copy of the game is using its data folder");
}

// Edits to the settings store are followed by this call, so a failed write reaches the caller
// instead of being lost silently.
void FlushSettings() {
    if (!engine::PlayerPrefs::Save()) Fail("SaveGame => could not write the settings store");
}

// Lists the direct children of a directory, without descending. An empty identifier is allowed
// here and stands for the base directory itself; a missing path or one that is not a directory
// gives an empty list.
std::vector<fs::directory_entry> ListEntries(const std::string& identifier, SaveGamePath path, bool directories) {
    CheckIdentifier(identifier, true);
    const std::string resolved = SaveSystem::ResolvePath(identifier, path);
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    if (!ExistsAt(resolved) || !fs::is_directory(resolved, ec)) return entries;
    for (const auto& entry : fs::directory_iterator(resolved, ec)) {
        std::error_code typeError;
        // Temporary files of an atomic write are left out, so an interrupted save does not show up
        // as a save of its own.
        if (directories
                ? entry.is_directory(typeError)
                : entry.is_regular_file(typeError) && !engine::IsAtomicWriteTemporary(entry.path().filename().string()))
            entries.push_back(entry);
    }
    // Directory iteration has no defined order; sorting by name gives callers a stable one.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}
} // namespace

// ---- Settings ----

SerializerPtr SaveSystem::Serializer() {
    // Created on demand, so setting a null serializer brings the JSON default back at the next
    // call. Encoder and DefaultEncoding work the same way.
    if (!State().serializer) State().serializer = std::make_shared<SaveGameJsonSerializer>();
    return State().serializer;
}
void SaveSystem::SetSerializer(SerializerPtr serializer) { State().serializer = std::move(serializer); }
EncoderPtr SaveSystem::Encoder() {
    if (!State().encoder) State().encoder = std::make_shared<SaveGameSimpleEncoder>();
    return State().encoder;
}
void SaveSystem::SetEncoder(EncoderPtr encoder) { State().encoder = std::move(encoder); }
const TextEncoding* SaveSystem::DefaultEncoding() {
    if (!State().encoding) State().encoding = &TextEncoding::UTF8();
    return State().encoding;
}
// Only the pointer is kept, so the encoding must outlive its use here.
void SaveSystem::SetDefaultEncoding(const TextEncoding* encoding) { State().encoding = encoding; }
bool SaveSystem::Encode() { return State().encode; }
void SaveSystem::SetEncode(bool encode) { State().encode = encode; }
SaveGamePath SaveSystem::SavePath() { return State().savePath; }
void SaveSystem::SetSavePath(SaveGamePath path) { State().savePath = path; }
const std::string& SaveSystem::EncodePassword() { return State().encodePassword; }
void SaveSystem::SetEncodePassword(std::string password) { State().encodePassword = std::move(password); }
bool SaveSystem::LogError() { return State().logError; }
void SaveSystem::SetLogError(bool logError) { State().logError = logError; }
std::size_t SaveSystem::MaxLoadBytes() { return State().maxLoadBytes; }
// The limit can be lowered but not raised above kMaxSerializedBytes, which is also its starting
// value.
void SaveSystem::SetMaxLoadBytes(std::size_t bytes) { State().maxLoadBytes = std::min(bytes, kMaxSerializedBytes); }
// An empty writer restores engine::WriteFileAtomic in Store.
void SaveSystem::SetFileWriter(FileWriter writer) { State().writer = std::move(writer); }
// Assigning a fresh object also reads the password variable again and drops any custom writer.
void SaveSystem::ResetSettings() { State() = Settings(); }

// ---- Paths ----

bool SaveSystem::IOSupported() { return engine::Application::fileAccessSupported(); }

// True only for an absolute path; nothing has to exist there. Errors while examining the string
// count as "not a file path", so the identifier is then treated as relative.
bool SaveSystem::IsFilePath(const std::string& str) {
    if (str.empty() || str.find('\0') != std::string::npos) return false;
    try {
        const fs::path p(str);
        if (!p.is_absolute()) return false;
        std::error_code ec;
        (void)fs::absolute(p, ec);
        return !ec;
    } catch (const std::exception&) {
        return false;
    }
}

std::string SaveSystem::BaseDirectory(SaveGamePath path) {
    const std::string dir =
        path == SaveGamePath::DataPath ? engine::Paths::DataDir() : engine::Paths::PersistentDataDir();
    // An empty directory stays empty instead of turning into the working directory; DeleteAll
    // depends on this to refuse it.
    if (dir.empty()) return dir;
    std::error_code ec;
    const fs::path absolute = fs::absolute(dir, ec);
    return ec ? dir : absolute.lexically_normal().string();
}

// Joins base and identifier with exactly one slash: "/saves/" and "slot1" give "/saves/slot1". The
// result is also the key in the settings store, so a change to this format would make existing
// entries unreachable.
std::string SaveSystem::ResolvePath(const std::string& identifier, SaveGamePath path) {
    if (IsFilePath(identifier)) return identifier;
    std::string base = BaseDirectory(path);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/" + identifier;
}

// ---- Save and load ----

SaveSystem::Resolved SaveSystem::Prepare(const std::string& identifier, SerializerPtr serializer,
                                         const TextEncoding* encoding, SaveGamePath path) {
    // The check runs before the path is built. A null serializer or encoding then falls back to
    // the configured default.
    CheckIdentifier(identifier, false);
    return {ResolvePath(identifier, path), serializer ? std::move(serializer) : Serializer(),
            encoding ? encoding : DefaultEncoding()};
}

void SaveSystem::LogSerializeFailed(const std::string& identifier) {
    engine::Log::Error("SaveGame => could not save \"" + identifier +
                       "\": the serializer failed; the previous save is kept");
}

// Works out the final stored form first and checks its size before anything is touched, so a
// refused save leaves the previous one in place. The size is that of the encoded text when
// encoding is on, which is larger than the serialized bytes.
void SaveSystem::Store(const Resolved& target, const std::string& bytes, bool encode, const std::string& password,
                       const EncoderPtr& encoder, std::size_t maxBytes) {
    std::string stored;
    if (encode) {
        if (!encoder) throw SaveArgumentError("encoder", "An encoder is needed to encode the save.");
        // Base64 first turns arbitrary serializer output into plain text, so an encoder only has
        // to handle text. Fetch must undo the two layers in the opposite order.
        const std::string text = encoder->Encode(Base64Encode(bytes), password);
        // Files carry the encoding's preamble; the settings store keeps the text itself, without
        // preamble or conversion.
        stored = IOSupported() ? std::string(target.encoding->Preamble()) + target.encoding->GetBytes(text) : text;
    } else if (IOSupported()) {
        stored = bytes;
    } else {
        // The settings store keeps text; bytes that are not text would be mangled there.
        try {
            stored = target.encoding->GetString(bytes);
        } catch (const TextEncodingError&) {
            Fail("SaveGame => " + target.path +
                 ": the serialized bytes are not text and cannot be kept in the settings store (encode them)");
        }
    }

    // What could not be loaded back is never written: the previous save stays.
    if (const std::size_t limit = std::min(maxBytes, MaxLoadBytes()); stored.size() > limit)
        Fail("SaveGame => " + target.path + " was not written: the save would be " + std::to_string(stored.size()) +
             " bytes, more than the " + std::to_string(limit) + " a save may have; the previous save is kept");
    if (!IOSupported()) {
        engine::PlayerPrefs::SetString(target.path, stored);
        FlushSettings();
        return;
    }
    // Checked before the folder is created, so a second copy of the game does not even leave an
    // empty directory behind.
    RefuseIfHeldElsewhere(target.path);
    std::error_code ec;
    const fs::path file(target.path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // ec is still clear when the path has no parent, so this reports only a failed folder
    // creation.
    if (ec) Fail("SaveGame => cannot create the folder of " + target.path + ": " + ec.message());
    std::string error;
    const FileWriter& writer = State().writer;
    const bool written =
        writer ? writer(target.path, stored, &error) : engine::WriteFileAtomic(target.path, stored, &error);
    if (!written) Fail("SaveGame => cannot write " + target.path + ": " + error);
}

// Returns the serialized bytes with any encoding layer removed. A missing save logs a warning and
// gives nullopt; an oversized one gives nullopt and sets tooLarge. The flag is never cleared here,
// so the caller must start it at false. Read failures throw.
std::optional<std::string> SaveSystem::Fetch(const std::string& identifier, const Resolved& source, bool encode,
                                             const std::string& password, const EncoderPtr& encoder,
                                             std::size_t maxBytes, bool& tooLarge) {
    if (!ExistsAt(source.path)) {
        engine::Log::Warning("The specified identifier (" + identifier +
                             ") does not exists. please use Exists () to check for existent before calling Load.\n"
                             "returning the default(T) instance.");
        return std::nullopt;
    }
    // The caller's limit can only tighten the configured one.
    maxBytes = std::min(maxBytes, MaxLoadBytes());
    auto refuseSize = [&](std::uintmax_t size) {
        engine::Log::Error("SaveGame => " + source.path + " is " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(maxBytes) + " a save may have; it was not loaded");
        tooLarge = true;
        return std::nullopt;
    };

    std::string raw;
    if (IOSupported()) {
        std::error_code ec;
        if (fs::is_directory(source.path, ec)) Fail("SaveGame => " + source.path + " is a directory, not a save");
        // The size is compared before reading, so an oversized file is refused without loading it
        // into memory.
        const auto size = fs::file_size(source.path, ec);
        if (ec) Fail("SaveGame => cannot read " + source.path + ": " + ec.message());
        if (size > maxBytes) return refuseSize(size);
        auto bytes = engine::ReadFile(source.path, maxBytes);
        if (!bytes) Fail("SaveGame => cannot read " + source.path);
        raw = std::move(*bytes);
    } else {
        raw = engine::PlayerPrefs::GetString(source.path);
        // The length of a settings entry is known only once it has been fetched.
        if (raw.size() > maxBytes) return refuseSize(raw.size());
    }
    if (!encode) return raw;

    if (!encoder) throw SaveArgumentError("encoder", "An encoder is needed to decode the save.");
    std::string text;
    try {
        // Text that does not fit the encoding is rethrown as SaveDecodeError, the type a wrong
        // password also raises, so callers can handle both together.
        text = IOSupported() ? source.encoding->ReadText(raw) : raw;
    } catch (const TextEncodingError& e) {
        throw SaveDecodeError("SaveGame => " + source.path + " is not encoded text: " + e.what());
    }
    return Base64Decode(encoder->Decode(text, password));
}

// ---- Queries and housekeeping ----

bool SaveSystem::Exists(const std::string& identifier, SaveGamePath path) {
    CheckIdentifier(identifier, false);
    return ExistsAt(ResolvePath(identifier, path));
}

void SaveSystem::Delete(const std::string& identifier, SaveGamePath path) {
    CheckIdentifier(identifier, false);
    const std::string resolved = ResolvePath(identifier, path);
    // Deleting a save that does not exist is a quiet success.
    if (!ExistsAt(resolved)) return;
    if (!IOSupported()) {
        engine::PlayerPrefs::DeleteKey(resolved);
        FlushSettings();
        return;
    }
    RefuseIfHeldElsewhere(resolved);
    std::error_code ec;
    if (fs::is_directory(resolved, ec)) Fail("SaveGame => " + resolved + " is a directory, not a save");
    // remove returns false without an error when the file has already gone, which counts as
    // deleted; only a real error fails.
    if (!fs::remove(resolved, ec) && ec) Fail("SaveGame => cannot delete " + resolved + ": " + ec.message());
}

void SaveSystem::DeleteAll() {
    engine::Log::Info("SaveGame => DeleteAll()");
    // Without an argument the configured save path is the one emptied.
    DeleteAll(SavePath());
}

void SaveSystem::DeleteAll(SaveGamePath path) {
    // In this branch path plays no part, because the settings store is cleared as a whole.
    if (!IOSupported()) {
        engine::PlayerPrefs::DeleteAll();
        FlushSettings();
        return;
    }
    const std::string base = BaseDirectory(path);
    // Emptying an unset base directory or a root such as "/" would reach far beyond the saves, so
    // both are refused before anything is listed.
    if (base.empty() || fs::path(base) == fs::path(base).root_path())
        Fail("SaveGame => DeleteAll refused: the base directory \"" + base + "\" is empty or a root");
    RefuseIfHeldElsewhere(base);
    std::error_code ec;
    if (!fs::is_directory(base, ec)) return;
    // Entries are collected first and removed afterwards, because changing a directory while
    // iterating over it leaves open which entries are still seen.
    std::vector<fs::path> files, directories;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        // A link to a directory is sorted among the files, so the link is removed and its target
        // is left alone.
        std::error_code typeError;
        (entry.is_directory(typeError) && !entry.is_symlink(typeError) ? directories : files).push_back(entry.path());
    }
    if (ec) Fail("SaveGame => cannot list " + base + ": " + ec.message());
    // The first failure stops the run; entries removed up to then stay removed.
    for (const auto& file : files)
        if (fs::remove(file, ec); ec) Fail("SaveGame => cannot delete " + file.string() + ": " + ec.message());
    // The base directory itself remains, only emptied.
    for (const auto& dir : directories)
        if (fs::remove_all(dir, ec); ec) Fail("SaveGame => cannot delete " + dir.string() + ": " + ec.message());
}

std::vector<fs::directory_entry> SaveSystem::GetFiles(const std::string& identifier, SaveGamePath path) {
    return ListEntries(identifier, path, false);
}

std::vector<fs::directory_entry> SaveSystem::GetDirectories(const std::string& identifier, SaveGamePath path) {
    return ListEntries(identifier, path, true);
}

} // namespace game
