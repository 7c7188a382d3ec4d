#pragma once
// A generic object pool. Get() reuses a released object or creates one; Release() keeps it for
// reuse, or destroys it when `maxSize` objects are already kept.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/log.h"

namespace engine {

template <class T>
class ObjectPool {
public:
    using Create = std::function<T()>;
    using Action = std::function<void(T)>;

    // `collectionCheck`: releasing an object that is already in the pool logs an error and is
    // ignored. `defaultCapacity` reserves room; `maxSize` bounds the objects kept (at least 1).
    ObjectPool(Create create, Action onGet = nullptr, Action onRelease = nullptr, Action onDestroy = nullptr,
               bool collectionCheck = true, int defaultCapacity = 10, int maxSize = 10000)
        : create_(std::move(create)), onGet_(std::move(onGet)), onRelease_(std::move(onRelease)),
          onDestroy_(std::move(onDestroy)), collectionCheck_(collectionCheck), maxSize_(std::max(1, maxSize)) {
        inactive_.reserve(static_cast<size_t>(std::max(0, defaultCapacity)));
    }
    ~ObjectPool() { Clear(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T Get() {
        T obj;
        if (inactive_.empty()) {
            obj = create_();
            ++countAll_;
        } else {
            obj = inactive_.back();
            inactive_.pop_back();
        }
        if (onGet_) onGet_(obj);
        return obj;
    }

    void Release(T obj) {
        if (collectionCheck_ && std::find(inactive_.begin(), inactive_.end(), obj) != inactive_.end()) {
            Log::Error("Trying to release an object that has already been released to the pool.");
            return;
        }
        if (onRelease_) onRelease_(obj);
        if (static_cast<int>(inactive_.size()) < maxSize_) {
            inactive_.push_back(obj);
        } else {
            --countAll_;
            if (onDestroy_) onDestroy_(obj);
        }
    }

    // Destroys every kept object.
    void Clear() {
        if (onDestroy_)
            for (T& o : inactive_) onDestroy_(o);
        countAll_ -= static_cast<int>(inactive_.size());
        inactive_.clear();
    }

    int CountAll() const { return countAll_; }
    int CountInactive() const { return static_cast<int>(inactive_.size()); }
    int CountActive() const { return countAll_ - CountInactive(); }
    int maxSize() const { return maxSize_; }

private:
    Create create_;
    Action onGet_, onRelease_, onDestroy_;
    bool collectionCheck_;
    int maxSize_;
    int countAll_ = 0;
    std::vector<T> inactive_;
};

} // namespace engine
