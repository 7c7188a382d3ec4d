// Save and load of a progress-shaped record through the facade: plain JSON, encoded, and the
// other two serializers, plus the encoder alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "game/savestorage/save_system.h"

using namespace game;

namespace {
// Times the save facade's Save and Load for each pairing of three serializers with encoding on or
// off, then the JSON serializer on a string stream and the encoder on plain text. The facade
// benchmarks hold a Folder for their whole run, which points the user data directory at a
// temporary place before the first save and deletes it on return. Save and load must agree on key,
// serializer, encode flag and password, so both take them from the same benchmark arguments and
// facade defaults.
struct Progress {
    // The benchmarks build the record without arguments, so these initialisers are the payload
    // being timed; a longer list here shifts the results.
    int coinAmount = 100, gemAmount = 2, level = 1;
    std::optional<std::string> playerName_1 = "Player 1", playerName_2 = "Player 2";
    std::vector<int> unlockedWeaponIds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, unlockedHairIds{0, 1, 2, 3},
        unlockedSkinIds{1, 2, 3, 4, 5};
    int selectedHairId_1 = 0, selectedHairId_2 = 0, selectedSkinId_1 = 1, selectedSkinId_2 = 2, bestSurvivalScore = 42;
    BRAWLORA_SAVE_RECORD(Progress, coinAmount, gemAmount, level, playerName_1, playerName_2, unlockedWeaponIds,
                         unlockedHairIds, unlockedSkinIds, selectedHairId_1, selectedHairId_2, selectedSkinId_1,
                         selectedSkinId_2, bestSurvivalScore)
};

// A private data folder for the run, removed afterwards.
struct Folder {
    // The process id keeps simultaneous runs apart. Within one process each Folder gets the same
    // path, so two must not be alive together: the first destroyed would delete the other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brawlora-save-bench-" + std::to_string(::getpid()));
    Folder() { engine::Paths::SetUserDataDir(dir.string()); }
    ~Folder() {
        engine::Paths::SetUserDataDir("");
        std::filesystem::remove_all(dir);
    }
};

// Any kind but 1 or 2 yields JSON, while the name table is indexed by the same number unchecked,
// so a new kind needs a branch here and a name at the matching position.
SerializerPtr MakeSerializer(int kind) {
    if (kind == 1) return std::make_shared<SaveGameXmlSerializer>();
    if (kind == 2) return std::make_shared<SaveGameBinarySerializer>();
    return std::make_shared<SaveGameJsonSerializer>();
}
const char* kKindNames[] = {"json", "xml", "binary"};

// range(0): serializer (0 json, 1 xml, 2 binary); range(1): encoded.
void BM_Save(benchmark::State& state) {
    Folder folder;
    const Progress record;
    const SerializerPtr serializer = MakeSerializer(static_cast<int>(state.range(0)));
    const bool encode = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveSystem::Save("SAVE_DATA_KEY", record, encode, SaveSystem::EncodePassword(),
                                                  serializer, SaveSystem::Encoder(), nullptr,
                                                  SaveGamePath::PersistentDataPath));
    state.SetLabel(std::string(kKindNames[state.range(0)]) + (encode ? ", encoded" : ""));
}

void BM_Load(benchmark::State& state) {
    Folder folder;
    const SerializerPtr serializer = MakeSerializer(static_cast<int>(state.range(0)));
    const bool encode = state.range(1) != 0;
    // Saved once before the loop, so the timing covers loads only.
    SaveSystem::Save("SAVE_DATA_KEY", Progress{}, encode, SaveSystem::EncodePassword(), serializer,
                     SaveSystem::Encoder(), nullptr, SaveGamePath::PersistentDataPath);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveSystem::Load("SAVE_DATA_KEY", Progress{}, encode, SaveSystem::EncodePassword(),
                                                  serializer, SaveSystem::Encoder(), nullptr,
                                                  SaveGamePath::PersistentDataPath));
    state.SetLabel(std::string(kKindNames[state.range(0)]) + (encode ? ", encoded" : ""));
}

// The serializer alone, in memory (no file system).
void BM_JsonInMemory(benchmark::State& state) {
    SaveGameJsonSerializer json;
    const Progress record;
    for (auto _ : state) {
        // A fresh stream per pass, since a reused one would keep the earlier text and its read
        // state.
        std::stringstream stream;
        json.Serialize(record, stream, TextEncoding::UTF8());
        benchmark::DoNotOptimize(json.Deserialize<Progress>(stream, TextEncoding::UTF8()));
    }
}

// Encode + decode of a record-sized text; PBKDF2's 1000 iterations dominate.
void BM_EncodeDecode(benchmark::State& state) {
    SaveGameSimpleEncoder encoder;
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(encoder.Decode(encoder.Encode(text, "pw"), "pw"));
    // Counts the text once per round trip: 1000 iterations at 400 bytes report 400,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
} // namespace

// The first list feeds range(0) and the second range(1), giving 3 × 2 = 6 runs.
BENCHMARK(BM_Save)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeDecode)->Arg(400)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
