/*
 * Serves all connections from one thread built around poll. Run accepts a client, connects onward
 * to the target and keeps the two sockets as a Pair of Directions, each with its own queue. Bytes
 * read become a Chunk with a due time, written to the other socket once that time has come.
 * DropAll and Freeze only set atomic flags that Run looks at on each turn, so the pairs and queues
 * belong to its thread alone and need no lock.
 */
#include "tools/fault-proxy/fault_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <list>
#include <random>
#include <stdexcept>
#include <vector>

namespace tools {
namespace {

using Millis = int64_t;

// Steady time, so a change of the wall clock cannot move due times; only differences between
// values mean anything.
Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One thread serves every connection, so a call that blocked would hold up the rest. TCP_NODELAY
// stops the kernel from holding back small writes, which would add delay beyond the configured
// one.
void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Tries each address the name resolves to until one connects; -1 if none does. The socket still
// blocks here, so connect's result is final. The caller owns the descriptor.
int ConnectTo(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

struct Chunk {
    Millis due = 0;
    std::vector<char> bytes;
    // Bytes already written, so a chunk the socket took only in part resumes where it stopped.
    std::size_t sent = 0;
};

// One way of a connection: what was read from `from` and waits to be written to `to`.
struct Direction {
    int from = -1, to = -1;
    std::deque<Chunk> queue;
    // Due time of the newest chunk queued; later chunks are never due before it, which keeps the
    // order.
    Millis lastDue = 0;
    bool ended = false;     // `from` sent its end
    bool shutDown = false;  // and it went on to `to`
};

struct Pair {
    Direction up, down;  // client to server, server to client
    bool broken = false;
    bool frozen = false;
    // A normal end needs both ways shut down, since one side may finish sending and still receive.
    // A broken pair goes at once, with whatever it had queued.
    bool Done() const { return broken || (up.shutDown && down.shutDown); }
};

}  // namespace

FaultProxy::FaultProxy(FaultSettings settings, std::string targetHost, uint16_t targetPort, uint16_t listenPort)
    : settings_(settings), targetHost_(std::move(targetHost)), targetPort_(targetPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("fault proxy: no socket");
    const int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listenPort);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0) {
        close(listener_);
        throw std::runtime_error("fault proxy: cannot listen on port " + std::to_string(listenPort));
    }
    // With listenPort 0 the system picks the port, so the real one is read back.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    NonBlocking(listener_);
    if (pipe(wake_) != 0) throw std::runtime_error("fault proxy: no pipe");
    // Started last, because Run uses the listener and the pipe.
    thread_ = std::thread([this] { Run(); });
}

FaultProxy::~FaultProxy() {
    // The flag is set before the byte is written, so the woken thread finds it. The descriptors
    // are closed only after the join, as Run uses them until then.
    stop_ = true;
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void FaultProxy::Run() {
    std::mt19937 random(settings_.seed);
    std::uniform_int_distribution<int> jitter(-settings_.jitterMillis, settings_.jitterMillis);
    std::uniform_real_distribution<double> chance(0, 1);
    std::list<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    bool frozenNow = false;

    // The two `from` sockets are the pair's only two; each `to` is the other way's `from`, so
    // closing those too would close twice.
    auto closePair = [](Pair& p) {
        close(p.up.from);
        close(p.down.from);
    };

    while (!stop_) {
        // Reads and clears in one step, so a request is acted on once and one arriving meanwhile
        // waits for the next turn.
        if (dropAll_.exchange(false)) {
            for (Pair& p : pairs) p.broken = true;
        }
        const bool freezing = freeze_;
        // Acts only when the flag changes, which is why connections accepted during a freeze keep
        // moving.
        if (freezing != frozenNow) {
            frozenNow = freezing;
            for (Pair& p : pairs) p.frozen = freezing;
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->Done()) {
                closePair(*it);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }

        const Millis now = Now();
        // Poll sleeps 50 ms at most, so DropAll and Freeze are noticed without a wake-up. A chunk
        // due sooner shortens the sleep, to 12 ms if it is due in 12.
        Millis wait = 50;
        std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Runs parallel to fds, with two empty entries for the listener and the pipe. The pointers
        // stay good when a pair is added below, because std::list does not move its elements.
        std::vector<std::pair<Pair*, Direction*>> owners = {{nullptr, nullptr}, {nullptr, nullptr}};
        for (Pair& p : pairs) {
            if (p.frozen) continue;
            for (Direction* d : {&p.up, &p.down}) {
                short events = 0;
                if (!d->ended) events |= POLLIN;
                if (!d->queue.empty()) {
                    if (d->queue.front().due <= now) events |= POLLOUT;
                    else wait = std::min(wait, d->queue.front().due - now);
                }
                fds.push_back({d->from, events, 0});
                owners.emplace_back(&p, d);
            }
        }
        poll(fds.data(), fds.size(), static_cast<int>(std::max<Millis>(wait, 0)));
        if (stop_) break;

        if (fds[0].revents & POLLIN) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client >= 0) {
                const int server = ConnectTo(targetHost_, targetPort_);
                if (server < 0) {
                    close(client);
                } else {
                    NonBlocking(client);
                    NonBlocking(server);
                    Pair& p = pairs.emplace_back();
                    p.up.from = p.down.to = client;
                    p.up.to = p.down.from = server;
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            char drain[16];
            (void)!read(wake_[0], drain, sizeof drain);
        }

        const Millis later = Now();
        for (std::size_t i = 2; i < fds.size(); ++i) {
            auto [pair, d] = owners[i];
            if (pair->broken) continue;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = read(d->from, buffer.data(), buffer.size());
                if (n > 0) {
                    ++chunks_;
                    Chunk chunk;
                    // With delay 50, jitter drawn as +7 and a read at 1000, the chunk is due at
                    // 1057, or at 1240 if the one before it is due then. A 200 ms stall makes that
                    // 1440, and lastDue passes it on to everything behind.
                    chunk.due = std::max(d->lastDue, later + settings_.delayMillis + jitter(random));
                    if (chance(random) < settings_.stallChance) {
                        chunk.due += settings_.stallMillis;
                        ++stalls_;
                    }
                    d->lastDue = chunk.due;
                    chunk.bytes.assign(buffer.begin(), buffer.begin() + n);
                    d->queue.push_back(std::move(chunk));
                } else if (n == 0) {
                    d->ended = true;
                } else if (errno != EAGAIN && errno != EINTR) {
                    pair->broken = true;
                }
            }
        }
        // Writes: every chunk that is due, in order, as far as the socket takes it.
        const Millis writeTime = Now();
        for (Pair& p : pairs) {
            if (p.frozen) continue;
            for (Direction* d : {&p.up, &p.down}) {
                while (!p.broken && !d->queue.empty() && d->queue.front().due <= writeTime) {
                    Chunk& c = d->queue.front();
                    // MSG_NOSIGNAL turns a write to a closed connection into an error here instead
                    // of a SIGPIPE, which would end the process.
                    const ssize_t n = send(d->to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
                    if (n < 0) {
                        if (errno != EAGAIN && errno != EINTR) p.broken = true;
                        break;
                    }
                    c.sent += static_cast<std::size_t>(n);
                    if (c.sent < c.bytes.size()) break;
                    d->queue.pop_front();
                }
                // The end is passed on only once the queue is empty, so no bytes are cut off;
                // SHUT_WR leaves the other way open.
                if (d->ended && d->queue.empty() && !d->shutDown) {
                    shutdown(d->to, SHUT_WR);
                    d->shutDown = true;
                }
            }
        }
    }
    for (Pair& p : pairs) closePair(p);
}

}  // namespace tools
