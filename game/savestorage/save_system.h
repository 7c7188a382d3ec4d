#pragma once
// SaveSystem: the process-wide save/load facade. Stores any saved type (save_record.h) under a
// string identifier, as a file below one of the two storage directories or — where the platform
// has no file access — as a string in the settings store. A pluggable serializer writes the bytes
// and an optional password encoder protects them. Short overloads take what they are not given
// from the facade's settings; OnSaved/OnLoaded announce every completed save and load.
//
// Resolved path of an identifier: an absolute path is used unchanged; anything else is
// "<base directory>/<identifier>", the base being Paths::PersistentDataDir() (a folder of its
// own, so deleting every save never touches the settings) or, for DataPath, Paths::DataDir()
// (the game's own data folder, never the shipped content). A relative identifier may not climb out of its base ("..") nor hold NUL.
//
// Failures:
//  - an empty or escaping identifier: SaveArgumentError, before anything is touched;
//  - a serializer failure: logged; Save returns false and writes nothing (the previous save stays
//    whole); Load returns the default value and still raises its events;
//  - file-system failures and stored text that does not decode: SaveIOError / SaveDecodeError
//    reach the caller, and no event is raised for a failed save;
//  - a save whose stored bytes would exceed MaxSavedBytesOf<T>() or MaxLoadBytes(): SaveIOError,
//    nothing written (the previous save stays); a stored save above them loads as unreadable,
//    refused before it is read;
//  - a save, delete or delete-all inside a data folder that another live copy of the game holds
//    (engine::Paths::ClaimUserDataDir): SaveIOError, nothing touched.
// Files are replaced atomically (temporary file beside it, flushed, renamed, the folder flushed),
// so a crash, a power cut or a full disk mid-save leaves the previous save loadable; the events
// fire only once the new file is in place. The temporary file a killed save leaves is removed by
// the next save of that file.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/event.h"
#include "game/savestorage/encoder.h"
#include "game/savestorage/serializers.h"
#include "game/savestorage/text_encoding.h"

namespace game {

enum class SaveGamePath : std::int32_t { PersistentDataPath = 0, DataPath = 1 };

// Largest stored save of a T (the file as written, or the settings-store text): what the record
// declares as `static constexpr std::size_t kMaxSavedBytes`, else kMaxSerializedBytes. Save
// refuses to store more and Load refuses to read more, so the game never writes a save that it
// would refuse at the next start.
template <class T>
constexpr std::size_t MaxSavedBytesOf() {
    if constexpr (save_detail::IsOptional<T>::value) return MaxSavedBytesOf<typename T::value_type>();
    else if constexpr (requires { T::kMaxSavedBytes; })
        return std::min<std::size_t>(T::kMaxSavedBytes, kMaxSerializedBytes);
    else return kMaxSerializedBytes;
}

// A missing or unusable argument (an empty identifier, one that leaves its base directory, ...).
class SaveArgumentError : public std::invalid_argument {
public:
    SaveArgumentError(const std::string& paramName, const std::string& message)
        : std::invalid_argument(message + " (Parameter '" + paramName + "')"), paramName_(paramName) {}
    const std::string& paramName() const { return paramName_; }

private:
    std::string paramName_;
};

// A directory or file that cannot be created, read or written, or data the store cannot hold.
class SaveIOError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a load went, for callers that must tell an unreadable save from a missing one (the game
// keeps an unreadable save aside before it writes a fresh one).
enum class LoadStatus { Found, Missing, Unreadable };

// The object a save or load handled, as the events see it. Valid only during the handler call.
class SavedObject {
public:
    template <class T>
    explicit SavedObject(const T& object) : object_(&object), type_(&typeid(T)) {}
    // The object when it is a T, else nullptr.
    template <class T>
    const T* As() const { return *type_ == typeid(T) ? static_cast<const T*>(object_) : nullptr; }
    const std::type_info& type() const { return *type_; }

private:
    const void* object_;
    const std::type_info* type_;
};

using SerializerPtr = std::shared_ptr<ISaveGameSerializer>;
using EncoderPtr = std::shared_ptr<ISaveGameEncoder>;

// (object, identifier as the caller passed it, encode, password, serializer, encoder, encoding, path)
using SaveEvent = engine::Event<const SavedObject&, const std::string&, bool, const std::string&, const SerializerPtr&,
                                const EncoderPtr&, const TextEncoding*, SaveGamePath>;
using SaveHandler = std::function<void(const SavedObject&, const std::string&, bool, const std::string&,
                                       const SerializerPtr&, const EncoderPtr&, const TextEncoding*, SaveGamePath)>;
using LoadEvent = SaveEvent;
using LoadHandler = SaveHandler;

class SaveSystem {
public:
    // ---- Settings (process-wide; start at their defaults, never persisted) ----
    // Reading Serializer/Encoder/DefaultEncoding after setting them to none creates the default again.
    static SerializerPtr Serializer();
    static void SetSerializer(SerializerPtr serializer);
    static EncoderPtr Encoder();
    static void SetEncoder(EncoderPtr encoder);
    static const TextEncoding* DefaultEncoding(); // UTF-8, byte-order mark written
    static void SetDefaultEncoding(const TextEncoding* encoding);
    static bool Encode();
    static void SetEncode(bool encode);
    static SaveGamePath SavePath();
    static void SetSavePath(SaveGamePath path);
    // The password handed to the encoder: $BRAWLORA_SAVE_PASSWORD when set, else the built-in
    // default kDefaultEncodePassword.
    static const std::string& EncodePassword();
    static void SetEncodePassword(std::string password);
    static bool LogError(); // kept for callers; no operation consults it
    static void SetLogError(bool logError);
    static constexpr const char* kDefaultEncodePassword = "q!w7rt&u*9z2x#v";

    // Largest stored save that Save writes and Load reads (besides each record's own
    // MaxSavedBytesOf); a bigger one is refused, and loads as unreadable.
    static std::size_t MaxLoadBytes();
    static void SetMaxLoadBytes(std::size_t bytes);

    // Writes whole files for Save. The default replaces the file atomically
    // (engine::WriteFileAtomic); tests install writers that fail part-way. None restores it.
    using FileWriter = std::function<bool(const std::string& path, const std::string& bytes, std::string* error)>;
    static void SetFileWriter(FileWriter writer);

    // Restores every setting above to its default (tests).
    static void ResetSettings();

    // ---- Notifications ----
    static inline SaveEvent OnSaved;
    static inline LoadEvent OnLoaded;
    static inline SaveHandler SaveCallback; // raised before OnSaved, when set
    static inline LoadHandler LoadCallback; // raised before OnLoaded, when set

    // ---- Save ----
    // Returns true once the object is stored; false when the serializer failed (logged, nothing
    // written, no event). File-system failures throw SaveIOError.
    template <class T>
    static bool Save(const std::string& identifier, const T& obj, bool encode, const std::string& password,
                     SerializerPtr serializer, EncoderPtr encoder, const TextEncoding* encoding, SaveGamePath path);

    template <class T>
    static bool Save(const std::string& identifier, const T& obj) {
        return Save(identifier, obj, Encode(), EncodePassword(), Serializer(), Encoder(), DefaultEncoding(),
                    SavePath());
    }
    // Only a real bool selects the encode flag: Save(id, obj, "pw") is the password overload.
    template <class T, class B>
        requires std::same_as<B, bool>
    static bool Save(const std::string& identifier, const T& obj, B encode) {
        return Save(identifier, obj, encode, EncodePassword(), Serializer(), Encoder(), DefaultEncoding(), SavePath());
    }
    // The password; the Encode setting still decides whether it is used.
    template <class T>
    static bool Save(const std::string& identifier, const T& obj, const std::string& encodePassword) {
        return Save(identifier, obj, Encode(), encodePassword, Serializer(), Encoder(), DefaultEncoding(), SavePath());
    }
    template <class T>
    static bool Save(const std::string& identifier, const T& obj, SerializerPtr serializer) {
        return Save(identifier, obj, Encode(), EncodePassword(), std::move(serializer), Encoder(), DefaultEncoding(),
                    SavePath());
    }
    template <class T>
    static bool Save(const std::string& identifier, const T& obj, EncoderPtr encoder) {
        return Save(identifier, obj, Encode(), EncodePassword(), Serializer(), std::move(encoder), DefaultEncoding(),
                    SavePath());
    }
    template <class T>
    static bool Save(const std::string& identifier, const T& obj, const TextEncoding* encoding) {
        return Save(identifier, obj, Encode(), EncodePassword(), Serializer(), Encoder(), encoding, SavePath());
    }
    template <class T>
    static bool Save(const std::string& identifier, const T& obj, SaveGamePath savePath) {
        return Save(identifier, obj, Encode(), EncodePassword(), Serializer(), Encoder(), DefaultEncoding(), savePath);
    }

    // ---- Load ----
    // Returns the stored object, or `defaultValue` when the identifier does not exist (a warning,
    // no event) or the stored data is unreadable (logged; the events still fire). `status`, when
    // given, tells which. Use T = std::optional<Record> to get none rather than a default record.
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue, bool encode, const std::string& password,
                  SerializerPtr serializer, EncoderPtr encoder, const TextEncoding* encoding, SaveGamePath path,
                  LoadStatus* status = nullptr);

    template <class T>
    static T Load(const std::string& identifier) { return Load<T>(identifier, T{}); }
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue) {
        return Load(identifier, defaultValue, Encode(), EncodePassword(), Serializer(), Encoder(), DefaultEncoding(),
                    SavePath());
    }
    template <class T, class B>
        requires std::same_as<B, bool>
    static T Load(const std::string& identifier, B encode, const std::string& encodePassword) {
        return Load(identifier, T{}, encode, encodePassword, Serializer(), Encoder(), DefaultEncoding(), SavePath());
    }
    template <class T>
    static T Load(const std::string& identifier, SerializerPtr serializer) {
        return Load<T>(identifier, T{}, std::move(serializer));
    }
    template <class T>
    static T Load(const std::string& identifier, EncoderPtr encoder) {
        return Load<T>(identifier, T{}, std::move(encoder));
    }
    template <class T>
    static T Load(const std::string& identifier, const TextEncoding* encoding) {
        return Load<T>(identifier, T{}, encoding);
    }
    template <class T>
    static T Load(const std::string& identifier, SaveGamePath savePath) { return Load<T>(identifier, T{}, savePath); }
    template <class T, class B>
        requires std::same_as<B, bool>
    static T Load(const std::string& identifier, const T& defaultValue, B encode) {
        return Load(identifier, defaultValue, encode, EncodePassword(), Serializer(), Encoder(), DefaultEncoding(),
                    SavePath());
    }
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue, const std::string& encodePassword) {
        return Load(identifier, defaultValue, Encode(), encodePassword, Serializer(), Encoder(), DefaultEncoding(),
                    SavePath());
    }
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue, SerializerPtr serializer) {
        return Load(identifier, defaultValue, Encode(), EncodePassword(), std::move(serializer), Encoder(),
                    DefaultEncoding(), SavePath());
    }
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue, EncoderPtr encoder) {
        return Load(identifier, defaultValue, Encode(), EncodePassword(), Serializer(), std::move(encoder),
                    DefaultEncoding(), SavePath());
    }
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue, const TextEncoding* encoding) {
        return Load(identifier, defaultValue, Encode(), EncodePassword(), Serializer(), Encoder(), encoding,
                    SavePath());
    }
    template <class T>
    static T Load(const std::string& identifier, const T& defaultValue, SaveGamePath savePath) {
        return Load(identifier, defaultValue, Encode(), EncodePassword(), Serializer(), Encoder(), DefaultEncoding(),
                    savePath);
    }

    // ---- Queries and housekeeping ----
    // A file or a directory at the resolved path (without file access: a settings-store key).
    static bool Exists(const std::string& identifier, SaveGamePath path);
    static bool Exists(const std::string& identifier) { return Exists(identifier, SavePath()); }
    // Deletes the stored save; nothing there is not an error.
    static void Delete(const std::string& identifier, SaveGamePath path);
    static void Delete(const std::string& identifier) { Delete(identifier, SavePath()); }
    // Deletes everything inside the base directory (files, then subdirectories with their
    // contents); refuses an empty or root base directory (SaveIOError). Without file access it
    // empties the whole settings store.
    static void DeleteAll(SaveGamePath path);
    static void DeleteAll(); // logs "SaveGame => DeleteAll()" first
    static void Clear(SaveGamePath path) { DeleteAll(path); }
    static void Clear() { DeleteAll(SavePath()); }
    // Files / subdirectories directly inside the resolved directory, by name; empty when it is
    // not a directory. An empty identifier means the base directory itself. Temporary files of
    // an interrupted save are not saves and are never listed (the next save of that file removes
    // them).
    static std::vector<std::filesystem::directory_entry> GetFiles(const std::string& identifier, SaveGamePath path);
    static std::vector<std::filesystem::directory_entry> GetFiles(const std::string& identifier) {
        return GetFiles(identifier, SavePath());
    }
    static std::vector<std::filesystem::directory_entry> GetFiles() { return GetFiles("", SavePath()); }
    static std::vector<std::filesystem::directory_entry> GetDirectories(const std::string& identifier,
                                                                        SaveGamePath path);
    static std::vector<std::filesystem::directory_entry> GetDirectories(const std::string& identifier) {
        return GetDirectories(identifier, SavePath());
    }
    static std::vector<std::filesystem::directory_entry> GetDirectories() { return GetDirectories("", SavePath()); }

    // Whether saves go to files (false on platforms without file access: the settings store is used).
    static bool IOSupported();
    // True for an absolute path whose full form can be computed.
    static bool IsFilePath(const std::string& str);
    // The base directory of a path kind, and where an identifier is stored.
    static std::string BaseDirectory(SaveGamePath path);
    static std::string ResolvePath(const std::string& identifier, SaveGamePath path);

private:
    struct Resolved {
        std::string path;
        SerializerPtr serializer;
        const TextEncoding* encoding;
    };
    static Resolved Prepare(const std::string& identifier, SerializerPtr serializer, const TextEncoding* encoding,
                            SaveGamePath path);
    static void Store(const Resolved& target, const std::string& bytes, bool encode, const std::string& password,
                      const EncoderPtr& encoder, std::size_t maxBytes);
    // The stored bytes ready for the serializer (decoded when `encode`), or nullopt when nothing is
    // stored (the warning is logged). Sets `tooLarge` when the save is refused for its size, more
    // than `maxBytes` or MaxLoadBytes().
    static std::optional<std::string> Fetch(const std::string& identifier, const Resolved& source, bool encode,
                                            const std::string& password, const EncoderPtr& encoder,
                                            std::size_t maxBytes, bool& tooLarge);
    static void LogSerializeFailed(const std::string& identifier);
};

template <class T>
bool SaveSystem::Save(const std::string& identifier, const T& obj, bool encode, const std::string& password,
                      SerializerPtr serializer, EncoderPtr encoder, const TextEncoding* encoding, SaveGamePath path) {
    const Resolved target = Prepare(identifier, std::move(serializer), encoding, path);
    std::ostringstream buffer;
    if (!target.serializer->Serialize(obj, buffer, *target.encoding)) {
        LogSerializeFailed(identifier);
        return false;
    }
    Store(target, std::move(buffer).str(), encode, password, encoder, MaxSavedBytesOf<T>());
    const SavedObject saved(obj);
    if (SaveCallback)
        SaveCallback(saved, identifier, encode, password, target.serializer, encoder, target.encoding, path);
    OnSaved(saved, identifier, encode, password, target.serializer, encoder, target.encoding, path);
    return true;
}

template <class T>
T SaveSystem::Load(const std::string& identifier, const T& defaultValue, bool encode, const std::string& password,
                   SerializerPtr serializer, EncoderPtr encoder, const TextEncoding* encoding, SaveGamePath path,
                   LoadStatus* status) {
    const Resolved source = Prepare(identifier, std::move(serializer), encoding, path);
    bool tooLarge = false;
    std::optional<std::string> bytes =
        Fetch(identifier, source, encode, password, encoder, MaxSavedBytesOf<T>(), tooLarge);
    if (!bytes && !tooLarge) {
        if (status) *status = LoadStatus::Missing;
        return defaultValue;
    }
    T result = defaultValue;
    LoadStatus outcome = LoadStatus::Unreadable;
    if (bytes) {
        std::istringstream stream(std::move(*bytes));
        if (std::optional<T> loaded = source.serializer->template Deserialize<T>(stream, *source.encoding)) {
            result = std::move(*loaded);
            outcome = LoadStatus::Found;
        }
    }
    if (status) *status = outcome;
    const SavedObject loaded(result);
    if (LoadCallback)
        LoadCallback(loaded, identifier, encode, password, source.serializer, encoder, source.encoding, path);
    OnLoaded(loaded, identifier, encode, password, source.serializer, encoder, source.encoding, path);
    return result;
}

} // namespace game
