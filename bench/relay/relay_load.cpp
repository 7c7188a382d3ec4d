// Load on the relay: pairs of simulated players, each sending 60 inputs a second to the other
// through a relay on loopback, while the relay's thread is held to one core. For each number of
// pairs: the inputs delivered per second, the relay latency (sender to receiver, p50 / p99 / max)
// and how busy the relay's core was. One JSON line per step; bounded in pairs and seconds.
//
//   taskset -c 2-6 build/bench/relay/bench_relay_load [--pairs 50,100,200] [--seconds 5]
//       [--relay-core 2] [--client-cores 3,4,5,6]
//
// The relay runs in this process on a thread pinned to --relay-core; the clients on threads
// pinned to the other cores, so their work does not count against the relay's core.
#include "engine/net/protocol.h"
#include "relay/relay_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace engine::net;
using Clock = std::chrono::steady_clock;

constexpr auto kFramePeriod = std::chrono::microseconds(16'667);  // 60 inputs a second
constexpr std::size_t kInputBytes = 8;                            // the send time, in ns
// Bounds each --pairs value and sizes the relay's limits, so even the largest step fits: 5000
// rooms and 2 × 5000 + 256 = 10,256 connections.
constexpr std::size_t kMaxPairs = 5000;
constexpr int kMaxSeconds = 60;

// Senders and receivers share this process and its steady clock, so two stamps taken on different
// threads can be subtracted directly.
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void Pin(std::thread& t, int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(t.native_handle(), sizeof set, &set);
}

// What one client thread measured; touched only by that thread while running.
struct Tally {
    std::vector<uint32_t> latencyUs;
    // Counts inputs outside the measured window too, so main takes a reading before and after and
    // uses the difference.
    uint64_t received = 0;
    // One per player whose room is complete, so a fully seated pair adds 2.
    uint64_t seated = 0;
    uint64_t failed = 0;
};

// One simulated client. Its calls and handlers run on the single thread of its io_context, which
// is why its state has no locks. Each pending handler holds a shared_ptr to the player, so it
// outlives its removal from ClientThread::players until the last handler has run.
class Player : public std::enable_shared_from_this<Player> {
public:
    Player(asio::io_context& ioc, Tally& tally, const std::atomic<bool>& measuring, int seat)
        : ws_(ioc), timer_(ioc), tally_(tally), measuring_(measuring), seat_(seat) {}

    // The link goes one way, so the pair forms no ownership cycle.
    std::shared_ptr<Player> partner;  // seat 0 holds seat 1, to hand it the code

    void Start(const tcp::endpoint& relay) {
        beast::get_lowest_layer(ws_).async_connect(relay, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->Fail();
            beast::error_code ignored;
            // Without this the kernel may hold back small writes to merge them, and that wait
            // would show up as relay latency.
            beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
            self->ws_.binary(true);
            self->ws_.async_handshake("127.0.0.1", "/", [self](beast::error_code failed) {
                if (failed) return self->Fail();
                self->Send(Hello{});
                self->Read();
            });
        });
    }

    void Join(const RoomCode& code) { Send(JoinRoom{code}); }

    void Stop() {
        // Set before anything else, so a timer handler already queued sends no more input and the
        // end of the connection isn't counted as a failure.
        stopped_ = true;
        timer_.cancel();
        partner.reset();
        Send(Bye{});
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }

private:
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            const auto data = self->buffer_.cdata();
            self->Handle({static_cast<const uint8_t*>(data.data()), data.size()});
            // The buffer must be emptied before the next read, which appends to it; otherwise
            // Handle would see old messages in front of the new one. The span given to Handle is
            // valid only until here.
            self->buffer_.consume(self->buffer_.size());
            self->Read();
        });
    }

    void Handle(std::span<const uint8_t> bytes) {
        if (TypeByte(bytes) == static_cast<uint8_t>(MessageType::Input)) {
            // The hot path: no decoding beyond the stamp.
            ++tally_.received;
            // The stamp fills bytes 5 to 12, so a full input is 13 bytes. Relaxed order is enough
            // because the flag only chooses which samples are kept; the samples themselves reach
            // main through RunOn.
            if (measuring_.load(std::memory_order_relaxed) && bytes.size() == 5 + kInputBytes) {
                int64_t sent = 0;
                std::memcpy(&sent, bytes.data() + 5, sizeof sent);
                // Divides before narrowing: 1,234,567 ns is stored as 1234 µs. A negative
                // difference is stored as 0.
                tally_.latencyUs.push_back(static_cast<uint32_t>(std::max<int64_t>(0, NowNs() - sent) / 1000));
            }
            return;
        }
        const Decoded d = Decode(bytes);
        if (!d.ok) return Fail();
        if (std::holds_alternative<Hello>(d.message)) {
            // Only seat 0 opens a room; seat 1 stays idle after the greeting until its partner
            // passes on the code.
            if (seat_ == 0) Send(CreateRoom{kInputBytes});
        } else if (auto* created = std::get_if<RoomCreated>(&d.message)) {
            // A direct call into the other player is possible because main puts both on the same
            // client thread.
            if (partner) partner->Join(created->code);
        } else if (std::holds_alternative<RoomJoined>(d.message) || std::holds_alternative<PeerJoined>(d.message)) {
            ++tally_.seated;
            // Each player starts its own pace once seated, with the first input one period later.
            next_ = Clock::now() + kFramePeriod;
            Tick();
        } else if (std::holds_alternative<Refused>(d.message) || std::holds_alternative<Bye>(d.message)) {
            Fail();
        }
    }

    void Tick() {
        if (stopped_) return;
        timer_.expires_at(next_);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->stopped_) return;
            std::vector<uint8_t> stamp(kInputBytes);
            const int64_t now = NowNs();
            std::memcpy(stamp.data(), &now, sizeof now);
            self->Send(Input{self->frame_++, std::move(stamp)});
            // Steps from the last deadline, not from now, so lateness doesn't lower the rate. A
            // timer handled 50 ms late sends three inputs in quick succession to catch up. Each is
            // stamped as it is queued, so time spent waiting in the outbox counts as latency.
            self->next_ += kFramePeriod;
            self->Tick();
        });
    }

    void Send(const Message& m) {
        outbox_.push_back(Encode(m));
        Write();
    }

    void Write() {
        // The websocket stream allows one async_write at a time, so messages queued meanwhile wait
        // for the completion handler to send them.
        if (writing_ || outbox_.empty()) return;
        writing_ = true;
        // The buffer points into the front element, which must stay put until the write completes.
        // A deque's push_back leaves existing elements in place, and the pop comes only in the
        // handler.
        ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            self->outbox_.pop_front();
            if (ec) return;
            self->Write();
        });
    }

    // Counts a player at most once, since stopped_ blocks later calls, and ends its input timer.
    void Fail() {
        if (stopped_) return;  // a bye after our own is no failure
        ++tally_.failed;
        stopped_ = true;
        timer_.cancel();
    }

    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::deque<std::vector<uint8_t>> outbox_;
    Tally& tally_;
    const std::atomic<bool>& measuring_;
    int seat_;
    uint32_t frame_ = 0;
    Clock::time_point next_;
    bool writing_ = false, stopped_ = false;
};

struct ClientThread {
    // Declared first so it is destroyed last, after the players whose sockets and timers are built
    // on it.
    asio::io_context ioc{1};
    // Keeps run() from returning while the thread has no players, as before the first step and
    // between steps.
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work;
    Tally tally;
    std::vector<std::shared_ptr<Player>> players;
    std::thread thread;
};

// Runs f on the context's thread and blocks until it is done, so f may capture the caller's locals
// by reference and read or change the tally without a race. Calling it from that same thread would
// deadlock.
template <class F>
void RunOn(asio::io_context& ioc, F f) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    asio::post(ioc, [&] {
        f();
        std::lock_guard lock(m);
        done = true;
        // Notified under the lock, so the caller can't wake, return and destroy cv while this call
        // is still using it.
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

std::vector<int> ParseList(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::stoi(item));
    return out;
}

// CPU time used by this one thread, not wall time; callers subtract two readings. Gives 0 if the
// thread's clock can't be found.
double ThreadCpuSeconds(pthread_t thread) {
    clockid_t id;
    if (pthread_getcpuclockid(thread, &id) != 0) return 0;
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> pairsSteps = {25, 50, 100, 200, 400, 800, 1600};
    int seconds = 5;
    int relayCore = 2;
    std::vector<int> clientCores = {3, 4, 5, 6};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--pairs") pairsSteps = ParseList(value);
        else if (flag == "--seconds") seconds = std::clamp(std::stoi(value), 1, kMaxSeconds);
        else if (flag == "--relay-core") relayCore = std::stoi(value);
        else if (flag == "--client-cores") clientCores = ParseList(value);
        else { std::fprintf(stderr, "unknown flag %s\n", flag.c_str()); return 2; }
    }
    for (int& p : pairsSteps) p = std::clamp(p, 1, static_cast<int>(kMaxPairs));

    // Both ends of every connection live in this process, so a pair takes four descriptors: 1600
    // pairs need 6400. The soft limit is raised to the hard one to make room.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    relay::ServerOptions options;
    options.bind = "127.0.0.1";
    // Port 0 lets the system pick a free port, which is read back for the clients' endpoint.
    options.port = 0;
    options.relay.maxRooms = kMaxPairs;
    options.relay.maxConnections = 2 * kMaxPairs + 256;
    relay::RelayServer server(options, relay::Relay::LogSink{});
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.port());
    std::thread relayThread([&] { server.Run(); });
    Pin(relayThread, relayCore);

    std::atomic<bool> measuring{false};
    std::vector<std::unique_ptr<ClientThread>> clients;
    for (int core : clientCores) {
        auto c = std::make_unique<ClientThread>();
        c->work = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(c->ioc.get_executor());
        // The thread needs a pointer that survives the move of c into the vector; the object
        // itself stays where it is on the heap.
        ClientThread* raw = c.get();
        c->thread = std::thread([raw] { raw->ioc.run(); });
        Pin(c->thread, core);
        clients.push_back(std::move(c));
    }

    for (int pairs : pairsSteps) {
        // Start the pairs, spread over the client threads (both players of a pair on one).
        for (int p = 0; p < pairs; ++p) {
            ClientThread& c = *clients[p % clients.size()];
            RunOn(c.ioc, [&] {
                auto a = std::make_shared<Player>(c.ioc, c.tally, measuring, 0);
                auto b = std::make_shared<Player>(c.ioc, c.tally, measuring, 1);
                a->partner = b;
                c.players.push_back(a);
                c.players.push_back(b);
                b->Start(endpoint);
                a->Start(endpoint);
            });
        }
        const auto seatDeadline = Clock::now() + std::chrono::seconds(20);
        uint64_t seated = 0;
        while (Clock::now() < seatDeadline) {
            // The tallies are running totals for the step, so each poll sums them afresh. After 20
            // s the step goes on with whoever is seated, and the printed count shows the
            // shortfall.
            seated = 0;
            for (auto& c : clients) RunOn(c->ioc, [&] { seated += c->tally.seated; });
            if (seated >= static_cast<uint64_t>(2 * pairs)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));  // every pair at its pace

        uint64_t receivedBefore = 0;
        for (auto& c : clients) RunOn(c->ioc, [&] { c->tally.latencyUs.clear(); receivedBefore += c->tally.received; });
        const double cpuBefore = ThreadCpuSeconds(relayThread.native_handle());
        double clientCpuBefore = 0;
        for (auto& c : clients) clientCpuBefore += ThreadCpuSeconds(c->thread.native_handle());
        const auto start = Clock::now();
        measuring = true;
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        measuring = false;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ThreadCpuSeconds(relayThread.native_handle()) - cpuBefore;
        // Starts at minus the earlier sum, so adding the later readings leaves the difference: 3.0
        // s before and 7.5 s after give 4.5 s.
        double clientCpu = -clientCpuBefore;
        for (auto& c : clients) clientCpu += ThreadCpuSeconds(c->thread.native_handle());

        std::vector<uint32_t> latencies;
        uint64_t receivedAfter = 0, failed = 0;
        for (auto& c : clients) {
            // Collects, stops and resets in one task on the client's thread, so no handler runs in
            // between. The fresh tally lets the next step count its seats from zero.
            RunOn(c->ioc, [&] {
                latencies.insert(latencies.end(), c->tally.latencyUs.begin(), c->tally.latencyUs.end());
                receivedAfter += c->tally.received;
                failed += c->tally.failed;
                for (auto& p : c->players) p->Stop();
                c->players.clear();
                c->tally = Tally{};
            });
        }
        std::sort(latencies.begin(), latencies.end());
        // The sample at rank q × n, rounded down and capped at the last, in ms: for five samples
        // p50 takes index 2, the middle one. Needs the sorted vector.
        auto at = [&](double q) {
            return latencies.empty()
                       ? 0.0
                       : latencies[std::min(latencies.size() - 1,
                                            static_cast<std::size_t>(q * static_cast<double>(latencies.size())))] /
                             1000.0;
        };
        const double offered = 2.0 * pairs * 60;
        const double delivered = static_cast<double>(receivedAfter - receivedBefore) / wall;
        // The busy figures are CPU seconds per wall second: 2.5 s of relay CPU over a 5 s window
        // prints 0.50. The client figure is the mean over the client threads.
        std::printf("{\"pairs\":%d,\"seated\":%llu,\"failed\":%llu,\"inputs_offered_per_s\":%.0f,"
                    "\"inputs_delivered_per_s\":%.0f,\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"max_ms\":%.3f,"
                    "\"relay_core_busy\":%.2f,\"client_cores_busy\":%.2f}\n",
                    pairs, static_cast<unsigned long long>(seated), static_cast<unsigned long long>(failed), offered,
                    delivered, at(0.50), at(0.99), latencies.empty() ? 0.0 : latencies.back() / 1000.0, cpu / wall,
                    clientCpu / wall / static_cast<double>(clients.size()));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(3));  // the closed rooms leave the relay
    }

    for (auto& c : clients) {
        c->work.reset();
        // Makes run() return even with handlers pending; the join must follow before the
        // ClientThread is destroyed, as destroying a joinable std::thread ends the program.
        c->ioc.stop();
        c->thread.join();
    }
    server.Stop();
    // The relay thread uses server by reference, so it must finish before server goes out of
    // scope.
    relayThread.join();
    return 0;
}
