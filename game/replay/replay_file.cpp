/*
 * Keeps a match's stick input as runs of equal values and turns the whole replay into a compact
 * byte string and back. EncodeReplay and DecodeReplay walk the same fields in the same order,
 * between a magic at the front and a checksum at the end, so the two must change together.
 * Decoding checks size, magic, format and checksum before the fields, then tests values and counts
 * as it reads them, and stops at the first mismatch with a reason in words. ReadReplayFile only
 * loads the bytes and hands them on.
 */
#include "game/replay/replay_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace game {
namespace {

constexpr char kMagic[8] = {'B', 'R', 'A', 'W', 'L', 'R', 'P', 'L'};
constexpr std::uint8_t kHeldFlag = 1;
// Modes run from 0 to 2; DecodeReplay expects one seat for mode 2 and two seats for the others.
constexpr std::uint8_t kModeCount = 3;
constexpr std::uint8_t kDifficultyCount = 3;
// The smallest a run can be on disk: a one-byte length, x, y, flags.
constexpr std::size_t kMinRunBytes = 4;

} // namespace

// The 64-bit FNV-1a hash: each byte is mixed in by XOR before the multiplication, which wraps
// modulo 2^64. Reading bytes as unsigned char keeps those from 0x80 up from being sign-extended,
// so the result is the same whether char is signed or not.
std::uint64_t ReplayChecksum(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {

std::uint64_t Checksum(std::string_view bytes) { return ReplayChecksum(bytes); }

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { Little(v, 2); }
    // Negative values travel as two's complement: -1 is written as ff ff, and Reader::I16 casts it
    // back.
    void I16(std::int16_t v) { Little(static_cast<std::uint16_t>(v), 2); }
    void U32(std::uint32_t v) { Little(v, 4); }
    void U64(std::uint64_t v) { Little(v, 8); }
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 is written
    // as ac 02. Lengths below 128 take one byte, the largest value five.
    void Varint(std::uint32_t v) {
        while (v >= 0x80) {
            U8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<std::uint8_t>(v));
    }
    void Bytes(std::string_view b) { out_.append(b); }
    std::string& out() { return out_; }

private:
    // Shifting out the bytes, lowest first, gives the same file on machines of either byte order:
    // 0x0102 in two bytes is 02 01.
    void Little(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    std::string out_;
};

// Reads from the bytes in order; any read past the end marks the reader failed and gives zeros.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // Once false it stays false, so a caller may read several fields and test once afterwards.
    bool ok() const { return ok_; }
    std::size_t left() const { return bytes_.size() - at_; }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
    std::int16_t I16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(Little(2))); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    std::uint64_t U64() { return Little(8); }
    std::uint32_t Varint() {
        std::uint64_t v = 0;
        // Five groups of seven bits reach 35, more than a uint32_t holds, hence the 64-bit sum and
        // the range check on it. A fifth byte that still announces another one is a failure.
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = U8();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                if (v > 0xffffffffull) ok_ = false;
                return static_cast<std::uint32_t>(v);
            }
        }
        ok_ = false;
        return 0;
    }
    std::string_view Bytes(std::size_t n) {
        // Compared with what is left, not added to at_, so a huge n can't overflow the sum.
        if (n > left()) {
            ok_ = false;
            at_ = bytes_.size();
            return {};
        }
        std::string_view b = bytes_.substr(at_, n);
        at_ += n;
        return b;
    }

private:
    std::uint64_t Little(int n) {
        if (left() < static_cast<std::size_t>(n)) {
            ok_ = false;
            // Going to the end makes later reads fail too, instead of resuming in the middle of a
            // field.
            at_ = bytes_.size();
            return 0;
        }
        std::uint64_t v = 0;
        // The step through unsigned char keeps a byte such as 0x80 from spreading its sign over
        // the higher bits.
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += n;
        return v;
    }
    // Only a view: the caller's bytes must outlive the reader and the views that Bytes returns.
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Plain ranges keep the answer independent of the locale; capitals, dots and slashes are refused.
bool IsMapIdByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

ReplayReadResult Refuse(std::string why) { return ReplayReadResult{std::nullopt, std::move(why)}; }

} // namespace

std::optional<StickInput> Replay::InputAt(int seat, std::uint32_t frame) const {
    // Frames past the recorded count give none, although the last run has no end of its own. With
    // runs at 0 and 5 and eight frames, frame 4 finds the first run, frame 7 the second and frame
    // 8 nothing.
    if (seat < 0 || seat >= kInputSeats || frame >= inputFrames[seat]) return std::nullopt;
    const std::vector<ReplayInputRun>& runs = inputs[seat];
    // The last run starting at or before the frame.
    auto after = std::upper_bound(runs.begin(), runs.end(), frame,
                                  [](std::uint32_t f, const ReplayInputRun& run) { return f < run.start; });
    // Decoded runs begin at frame 0, so this only protects std::prev for lists filled in another
    // way.
    if (after == runs.begin()) return std::nullopt;
    return std::prev(after)->input;
}

// Call it once for every frame without gaps, since the count so far serves as the frame number:
// inputs A, A, B give runs starting at 0 and 2 and a count of 3.
void Replay::AppendInput(int seat, StickInput input) {
    if (seat < 0 || seat >= kInputSeats) return;
    std::vector<ReplayInputRun>& runs = inputs[seat];
    if (runs.empty() || !(runs.back().input == input)) runs.push_back(ReplayInputRun{inputFrames[seat], input});
    ++inputFrames[seat];
}

bool Replay::HasHumanSeat() const {
    return std::any_of(seats.begin(), seats.end(), [](const ReplaySeat& s) { return s.driver == ReplayDriver::Human; });
}

std::string EncodeReplay(const Replay& r) {
    Writer w;
    w.Bytes(std::string_view(kMagic, sizeof kMagic));
    w.U16(kReplayFormatVersion);
    w.U32(r.simulationVersion);
    w.U32(r.seed);
    w.U8(r.mode);
    w.U8(r.aiDifficulty);
    w.U8(r.player1OnRight ? 1 : 0);
    // DecodeReplay refuses anything over these same limits, so an overlong name or list is
    // shortened here instead of making a file that can't be read back.
    const std::string_view map = std::string_view(r.mapId).substr(0, kMaxReplayMapIdBytes);
    w.U8(static_cast<std::uint8_t>(map.size()));
    w.Bytes(map);
    const std::size_t owned = std::min(r.ownedWeapons.size(), kMaxReplayOwnedWeapons);
    w.U8(static_cast<std::uint8_t>(owned));
    for (std::size_t i = 0; i < owned; ++i) w.I16(r.ownedWeapons[i]);
    const std::size_t seats = std::min<std::size_t>(r.seats.size(), kInputSeats);
    w.U8(static_cast<std::uint8_t>(seats));
    for (std::size_t i = 0; i < seats; ++i) {
        w.I16(r.seats[i].weapon);
        w.I16(r.seats[i].hair);
        w.I16(r.seats[i].skin);
        w.U8(static_cast<std::uint8_t>(r.seats[i].driver));
    }
    w.U32(r.frameCount);
    w.U16(r.checkpointInterval);
    for (std::size_t seat = 0; seat < seats; ++seat) {
        const std::vector<ReplayInputRun>& runs = r.inputs[seat];
        w.U32(static_cast<std::uint32_t>(runs.size()));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // A run is stored by its length, up to the next run's start or, for the last one, the
            // frame count. Runs at 0 and 2 in three frames are written as lengths 2 and 1.
            const std::uint32_t end = i + 1 < runs.size() ? runs[i + 1].start : r.inputFrames[seat];
            w.Varint(end - runs[i].start);
            w.U8(static_cast<std::uint8_t>(runs[i].input.x));
            w.U8(static_cast<std::uint8_t>(runs[i].input.y));
            w.U8(runs[i].input.held ? kHeldFlag : 0);
        }
    }
    w.U32(static_cast<std::uint32_t>(r.checkpoints.size()));
    for (std::uint64_t h : r.checkpoints) w.U64(h);
    w.U64(r.endHash);
    // Must stay the last write: it covers everything before it, magic included, and DecodeReplay
    // looks for it in the final eight bytes.
    w.U64(Checksum(w.out()));
    // out() returns a reference, so without the move the whole string would be copied.
    return std::move(w.out());
}

ReplayReadResult DecodeReplay(std::string_view bytes) {
    if (bytes.size() > kMaxReplayBytes)
        return Refuse("the replay file is too large (" + std::to_string(bytes.size()) + " bytes; at most " +
                      std::to_string(kMaxReplayBytes) + ")");
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Refuse("this is not a Brawlora replay file");
    // Spans the checksum as well, which is why exactly eight bytes have to remain at the end.
    Reader in(bytes.substr(sizeof kMagic));
    const std::uint16_t format = in.U16();
    if (!in.ok()) return Refuse("the replay file is cut short");
    // Judged before the checksum, so a file of a newer format gets this message even if its ending
    // is laid out differently.
    if (format > kReplayFormatVersion)
        return Refuse("the replay was made by a newer version of the game (file format " + std::to_string(format) +
                      "; this version reads up to " + std::to_string(kReplayFormatVersion) + ")");
    if (format == 0) return Refuse("the replay file is damaged (file format 0)");
    // Magic, format and checksum make 18 bytes; with fewer, the last eight would overlap the
    // format number or the magic.
    if (bytes.size() < sizeof kMagic + 2 + 8) return Refuse("the replay file is cut short");
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader tail(bytes.substr(bytes.size() - 8));
    if (tail.U64() != Checksum(body))
        return Refuse("the replay file is damaged or cut short (its checksum does not match)");

    Replay r;
    r.simulationVersion = in.U32();
    // A failed read gives 0, so ok() is tested along with the value. Otherwise a short file would
    // be reported as a version mismatch; it falls through to the next check for a cut file
    // instead.
    if (in.ok() && r.simulationVersion != kSimulationVersion)
        return Refuse("the replay was recorded by a game whose matches play differently (simulation version " +
                      std::to_string(r.simulationVersion) + "; this version plays " +
                      std::to_string(kSimulationVersion) + ")");
    r.seed = in.U32();
    r.mode = in.U8();
    r.aiDifficulty = in.U8();
    if (in.ok() && r.mode >= kModeCount)
        return Refuse("the replay file is damaged (unknown mode " + std::to_string(r.mode) + ")");
    if (in.ok() && r.aiDifficulty >= kDifficultyCount) return Refuse("the replay file is damaged (unknown difficulty)");
    const std::uint8_t layout = in.U8();
    if (in.ok() && layout > 1) return Refuse("the replay file is damaged (joystick layout)");
    r.player1OnRight = layout == 1;
    const std::uint8_t mapBytes = in.U8();
    if (mapBytes > kMaxReplayMapIdBytes) return Refuse("the replay file is damaged (map name too long)");
    r.mapId = std::string(in.Bytes(mapBytes));
    if (!std::all_of(r.mapId.begin(), r.mapId.end(), IsMapIdByte))
        return Refuse("the replay file is damaged (map name)");
    const std::uint8_t owned = in.U8();
    if (owned > kMaxReplayOwnedWeapons) return Refuse("the replay file is damaged (too many weapons)");
    r.ownedWeapons.reserve(owned);
    for (int i = 0; i < owned && in.ok(); ++i) r.ownedWeapons.push_back(in.I16());
    const std::uint8_t seats = in.U8();
    if (in.ok() && (seats < 1 || seats > kInputSeats)) return Refuse("the replay file is damaged (seat count)");
    if (in.ok() && seats != (r.mode == 2 ? 1 : 2))
        return Refuse("the replay file is damaged (seats do not fit the mode)");
    for (int i = 0; i < seats && in.ok(); ++i) {
        ReplaySeat s;
        s.weapon = in.I16();
        s.hair = in.I16();
        s.skin = in.I16();
        const std::uint8_t driver = in.U8();
        if (in.ok() && driver >= kReplayDriverCount) return Refuse("the replay file is damaged (unknown driver)");
        s.driver = static_cast<ReplayDriver>(driver);
        r.seats.push_back(s);
    }
    r.frameCount = in.U32();
    r.checkpointInterval = in.U16();
    if (!in.ok()) return Refuse("the replay file is cut short");
    if (r.frameCount > kMaxReplayFrames) return Refuse("the replay file is damaged (longer than six hours)");
    // The interval divides the frame count further down, so 0 can't be let through.
    if (r.checkpointInterval == 0) return Refuse("the replay file is damaged (checkpoint interval 0)");
    for (int seat = 0; seat < seats; ++seat) {
        const std::uint32_t runs = in.U32();
        // Bounds the count by what the remaining bytes could hold before anything is reserved: 40
        // bytes left allow at most ten runs, so a damaged count can't demand a huge allocation.
        if (!in.ok() || runs > in.left() / kMinRunBytes) return Refuse("the replay file is cut short (input runs)");
        if (runs && r.seats[seat].driver != ReplayDriver::Human)
            return Refuse("the replay file is damaged (input for a computer seat)");
        std::vector<ReplayInputRun>& list = r.inputs[seat];
        list.reserve(runs);
        // Wider than the lengths added to it: a 32-bit sum could wrap round and slip past the
        // comparison with frameCount.
        std::uint64_t frame = 0;
        for (std::uint32_t i = 0; i < runs; ++i) {
            const std::uint32_t length = in.Varint();
            ReplayInputRun run;
            run.start = static_cast<std::uint32_t>(frame);
            run.input.x = static_cast<std::int8_t>(in.U8());
            run.input.y = static_cast<std::int8_t>(in.U8());
            const std::uint8_t flags = in.U8();
            if (!in.ok()) return Refuse("the replay file is cut short (input runs)");
            // A length of 0 would give two runs the same start. The component -128 fits the byte
            // but never comes from QuantizeStick, whose range is -127..127.
            if (length == 0 || (flags & ~kHeldFlag) || run.input.x < -StickInput::kScale ||
                run.input.y < -StickInput::kScale)
                return Refuse("the replay file is damaged (input run " + std::to_string(i) + ")");
            run.input.held = flags & kHeldFlag;
            frame += length;
            if (frame > r.frameCount) return Refuse("the replay file is damaged (more input than frames)");
            list.push_back(run);
        }
        // May be less than frameCount; InputAt answers none for the frames beyond it.
        r.inputFrames[seat] = static_cast<std::uint32_t>(frame);
    }
    const std::uint32_t checkpoints = in.U32();
    if (!in.ok()) return Refuse("the replay file is cut short");
    // One checkpoint for each full interval: 1000 frames at an interval of 300 need three, and the
    // last 100 frames add none.
    if (checkpoints != r.frameCount / r.checkpointInterval)
        return Refuse("the replay file is damaged (" + std::to_string(checkpoints) + " checkpoints for " +
                      std::to_string(r.frameCount) + " frames)");
    if (checkpoints > in.left() / 8) return Refuse("the replay file is cut short (checkpoints)");
    r.checkpoints.reserve(checkpoints);
    for (std::uint32_t i = 0; i < checkpoints; ++i) r.checkpoints.push_back(in.U64());
    r.endHash = in.U64();
    if (!in.ok()) return Refuse("the replay file is cut short");
    if (in.left() != 8) return Refuse("the replay file is damaged (bytes after its end)");
    return ReplayReadResult{std::move(r), {}};
}

ReplayReadResult ReadReplayFile(const std::string& path) {
    // With an error_code these filesystem calls report failure through ec instead of throwing, so
    // it can be turned into a refusal.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Refuse("there is no replay file at " + path);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return Refuse("the replay file " + path + " cannot be read: " + ec.message());
    // Tested before the buffer is allocated; DecodeReplay repeats the test for callers that pass
    // bytes directly.
    if (size > kMaxReplayBytes)
        return Refuse("the replay file is too large (" + std::to_string(size) + " bytes; at most " +
                      std::to_string(kMaxReplayBytes) + ")");
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // read also fails when fewer bytes arrive than asked for, which covers a file that shrank
    // after its size was taken.
    if (!file || !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return Refuse("the replay file " + path + " cannot be read");
    return DecodeReplay(bytes);
}

} // namespace game
