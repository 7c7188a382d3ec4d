// brawlora-online-duel: one side of an online duel without the game. It creates a room (and
// prints {"room":CODE}) or joins one, plays N frames at 60 a second on a scripted stick (a
// pseudo-random walk seeded by --stick-seed), folds every frame's inputs of both seats into a
// hash that stands for the game's state, and prints one JSON line at the end: the outcome, the
// frames, the hash, the last round trip and where the input delay settled. Run two of them (one
// --create, one --join CODE) and compare their last lines.
//   brawlora-online-duel --relay ws://127.0.0.1:8018/ --create [--frames 3600] [--stick-seed N]
//   brawlora-online-duel --relay ws://127.0.0.1:8018/ --join CODE [--frames 3600] [--stick-seed N]
#include "game/online/lockstep_session.h"
#include "tools/common/tool_args.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>

using game::online::LockstepSession;

namespace {
const tools::ToolArgs kArgs{"brawlora-online-duel",
                            "brawlora-online-duel --relay URL (--create | --join CODE) [--frames N] [--stick-seed N]"};
}  // namespace

int main(int argc, char** argv) {
    game::online::SessionSettings settings;
    settings.inputBytes = 3;
    std::optional<engine::net::RoomCode> join;
    bool create = false;
    uint32_t frames = 3600;
    uint32_t stickSeed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) kArgs.Refuse(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--relay") settings.relayUrl = next();
        else if (arg == "--create") create = true;
        else if (arg == "--join") {
            engine::net::RoomCode code{};
            if (!engine::net::ParseRoomCode(next(), code)) kArgs.Refuse("--join takes a 6-character room code");
            join = code;
        } else if (arg == "--frames") frames = uint32_t(kArgs.Number(next(), "--frames", 1, 10'000'000));
        else if (arg == "--stick-seed") stickSeed = uint32_t(kArgs.Number(next(), "--stick-seed", 0, 0x7fffffff));
        else kArgs.Refuse("unknown argument " + arg);
    }
    if (settings.relayUrl.empty() || create == join.has_value())
        kArgs.Refuse("--relay and one of --create or --join are needed");

    auto session = create ? LockstepSession::Create(settings) : LockstepSession::Join(settings, *join);
    bool printedRoom = false;
    std::optional<std::chrono::steady_clock::time_point> start;
    uint64_t state = 1469598103934665603ull;
    uint32_t draws = 0;
    int lowestDelay = game::online::kMaxInputDelay, highestDelay = 0;
    while (session->phase() != LockstepSession::Phase::Ended) {
        session->Update();
        if (!printedRoom && create && session->room()) {
            std::printf("{\"room\":\"%s\"}\n", engine::net::ToString(*session->room()).c_str());
            std::fflush(stdout);
            printedRoom = true;
        }
        if (session->phase() == LockstepSession::Phase::Playing) {
            if (!start) start = std::chrono::steady_clock::now();
            const auto since = std::chrono::steady_clock::now() - *start;
            const auto due = std::min<uint32_t>(frames, uint32_t(since / std::chrono::microseconds(16'667)));
            while (session->phase() == LockstepSession::Phase::Playing && session->frame() < due) {
                if (session->NeedsLocalInput()) {
                    const uint32_t x = (stickSeed * 7919u + draws++) * 2654435761u;
                    const uint8_t input[3] = {uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24 & 1)};
                    session->SubmitLocalInput(input);
                }
                if (!session->ReadyToAdvance()) break;
                const uint32_t f = session->frame();
                for (int seat = 0; seat < 2; ++seat) {
                    for (uint8_t b : session->InputAt(seat, f)) state = (state ^ b) * 1099511628211ull;
                }
                lowestDelay = std::min(lowestDelay, session->inputDelay());
                highestDelay = std::max(highestDelay, session->inputDelay());
                session->Advance(state);
            }
            if (session->phase() == LockstepSession::Phase::Playing && session->frame() == frames) {
                session->Finish(state);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = start ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *start).count() : 0;
    std::printf("{\"outcome\":\"%s\",\"seat\":%d,\"frames\":%u,\"state_hash\":\"%016" PRIx64
                "\",\"round_trip_ms\":%.0f,\"input_delay\":%d,\"input_delay_range\":[%d,%d],\"seconds\":%.1f,"
                "\"message\":\"%s\"}\n",
                std::string(game::online::OutcomeName(session->outcome())).c_str(), session->seat(), session->frame(),
                state, session->roundTripMillis().value_or(-1), session->inputDelay(), lowestDelay, highestDelay,
                seconds, session->message().c_str());
    // Until the relay has the goodbye.
    while (session->connected()) {
        session->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return session->outcome() == LockstepSession::Outcome::Finished ? 0 : 1;
}
