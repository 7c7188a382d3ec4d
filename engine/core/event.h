#pragma once
// Ordered multicast events. Handlers run in the order they were added. A handler may add or
// remove handlers (itself included) while the event is being raised: a handler removed during a
// raise is not called afterwards in that raise; one added during a raise first runs at the next.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; the token removes it again.
    EventToken Add(Handler handler) { return Insert(std::move(handler), nullptr, {}); }
    Event& operator+=(Handler handler) { Add(std::move(handler)); return *this; }

    // Adds a member function of `object`; removable by the same object and member.
    template <class T>
    EventToken Add(T* object, void (T::*member)(Args...)) {
        return Insert([object, member](Args... args) { (object->*member)(args...); }, object, MemberKey(member));
    }
    template <class T>
    void Remove(T* object, void (T::*member)(Args...)) {
        const auto key = MemberKey(member);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->object == object && (*it)->member == key) { (*it)->alive = false; entries_.erase(it); return; }
        }
    }
    void Remove(EventToken token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->token == token) { (*it)->alive = false; entries_.erase(it); return; }
        }
    }
    // Removes every handler bound to `object` through Add(object, member).
    void RemoveAllOf(const void* object) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if ((*it)->object == object) { (*it)->alive = false; it = entries_.erase(it); } else ++it;
        }
    }
    void Clear() {
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        const auto snapshot = entries_;
        for (const auto& e : snapshot)
            if (e->alive) e->handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

private:
    using Key = std::vector<unsigned char>;
    struct Entry {
        Handler handler;
        EventToken token;
        const void* object;
        Key member;
        bool alive = true;
    };
    template <class M>
    static Key MemberKey(M member) {
        Key k(sizeof(M));
        std::memcpy(k.data(), &member, sizeof(M));
        return k;
    }
    EventToken Insert(Handler h, const void* object, Key member) {
        const EventToken token = ++lastToken_;
        entries_.push_back(std::make_shared<Entry>(Entry{std::move(h), token, object, std::move(member)}));
        return token;
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    EventToken lastToken_ = 0;
};

} // namespace engine
