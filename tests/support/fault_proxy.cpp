/*
 * Passes TCP connections on loopback through to another local port, holding back what it reads so
 * that the link looks slow and uneven. Impl accepts a client, connects to the upstream port and
 * starts two Pipes over the same pair of sockets, one per direction. A Pipe reads chunks, asks Due
 * for a delivery time and writes the chunks out one after another. The network work runs on the
 * single thread that drives the io_context, so the queues need no lock; the stall counter is
 * atomic because callers read it from outside.
 */
#include "tests/support/fault_proxy.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

constexpr std::size_t kChunkBytes = 16 * 1024;

}  // namespace

struct FaultProxy::Impl {
    Impl(uint16_t upstream, FaultSettings s)
        : settings(s), upstreamPort(upstream), random(s.seed) {
        acceptor.open(tcp::v4());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        acceptor.listen();
    }

    // When a chunk read now may be delivered: after the delay, the jitter and maybe a stall, and
    // never before the chunk ahead of it.
    Clock::time_point Due(Clock::time_point after) {
        std::uniform_int_distribution<int> jitterMs(static_cast<int>(-settings.jitter.count()),
                                                    static_cast<int>(settings.jitter.count()));
        std::bernoulli_distribution stalled(settings.stallChance);
        auto due = Clock::now() + settings.oneWayDelay + std::chrono::milliseconds(jitterMs(random));
        if (stalled(random)) {
            due += settings.stall;
            ++stallCount;
        }
        // With a delay of 50 ms, a chunk read at 0 ms that draws +10 is due at 60. One read at 5
        // ms that draws -10 would be due at 45 and is moved to 60. In the same way a stall holds
        // up what follows it.
        return std::max(due, after);
    }

    void Accept();

    FaultSettings settings;
    uint16_t upstreamPort;
    std::mt19937_64 random;
    std::atomic<uint64_t> stallCount{0};
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
};

namespace {

// One direction of one connection: reads chunks, holds each until it is due, writes in order.
class Pipe : public std::enable_shared_from_this<Pipe> {
public:
    Pipe(FaultProxy::Impl& proxy, std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to)
        : proxy_(proxy), from_(std::move(from)), to_(std::move(to)), timer_(proxy.ioc) {}

    void Start() { Read(); }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };

    void Read() {
        buffer_.resize(kChunkBytes);
        from_->async_read_some(asio::buffer(buffer_), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec) return self->EndAfterQueue();
            const auto after = self->queue_.empty() ? self->lastDue_ : self->queue_.back().due;
            self->lastDue_ = self->proxy_.Due(after);
            // The bytes are copied out because the next Read reuses the buffer. Reading goes on
            // while earlier chunks wait, so chunks can overlap in their delays.
            self->queue_.push_back({self->lastDue_, {self->buffer_.begin(), self->buffer_.begin() + n}});
            self->WriteNext();
            self->Read();
        });
    }

    void WriteNext() {
        if (busy_ || queue_.empty()) {
            if (!busy_ && readEnded_) Shut();
            return;
        }
        // Covers the timer wait and the write together, so one chunk at a time is under way. The
        // chunk is popped after the write because async_write reads from its bytes until then;
        // adding to the back of a deque leaves them in place.
        busy_ = true;
        timer_.expires_at(queue_.front().due);
        timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (ec) return;
            asio::async_write(*self->to_, asio::buffer(self->queue_.front().bytes),
                              [self](error_code failed, std::size_t) {
                                  self->busy_ = false;
                                  self->queue_.pop_front();
                                  if (failed) return self->Shut();
                                  self->WriteNext();
                              });
        });
    }

    void EndAfterQueue() {
        readEnded_ = true;
        // What was read before the end is still delivered: with chunks left, WriteNext shuts the
        // socket once the queue runs empty.
        if (!busy_ && queue_.empty()) Shut();
    }

    void Shut() {
        error_code ignored;
        // Just the sending half is closed, so the Pipe of the other direction can go on reading
        // from this socket.
        to_->shutdown(tcp::socket::shutdown_send, ignored);
    }

    FaultProxy::Impl& proxy_;
    std::shared_ptr<tcp::socket> from_, to_;
    asio::steady_timer timer_;
    std::vector<uint8_t> buffer_;
    std::deque<Chunk> queue_;
    Clock::time_point lastDue_{};
    bool busy_ = false, readEnded_ = false;
};

}  // namespace

void FaultProxy::Impl::Accept() {
    acceptor.async_accept([this](error_code ec, tcp::socket accepted) {
        if (ec) return;
        auto client = std::make_shared<tcp::socket>(std::move(accepted));
        auto upstream = std::make_shared<tcp::socket>(ioc);
        upstream->async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), upstreamPort),
                                [this, client, upstream](error_code failed) {
                                    if (failed) return;
                                    error_code ignored;
                                    client->set_option(tcp::no_delay(true), ignored);
                                    upstream->set_option(tcp::no_delay(true), ignored);
                                    std::make_shared<Pipe>(*this, client, upstream)->Start();
                                    std::make_shared<Pipe>(*this, upstream, client)->Start();
                                });
        Accept();
    });
}

FaultProxy::FaultProxy(uint16_t upstreamPort, FaultSettings settings)
    : impl_(std::make_unique<Impl>(upstreamPort, settings)) {
    // The first accept is queued before the thread starts, since run() returns at once when it has
    // no work.
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

FaultProxy::~FaultProxy() {
    impl_->ioc.stop();
    impl_->thread.join();
}

uint16_t FaultProxy::port() const { return impl_->acceptor.local_endpoint().port(); }
uint64_t FaultProxy::stalls() const { return impl_->stallCount.load(); }

}  // namespace test
