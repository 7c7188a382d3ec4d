// The one place the stb image reader and writer are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/render/texture.h"

#include <deque>

#include "engine/core/log.h"

namespace engine {

namespace {
// Deferred pictures in the order they were made, for MakeNextDeferred (dropped ones expire).
std::deque<std::weak_ptr<Texture>>& DeferredQueue() {
    static std::deque<std::weak_ptr<Texture>> queue;
    return queue;
}
} // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
    // The size and the data must agree: a 2×2 picture needs exactly 16 bytes. Anything else
    // becomes a single opaque white pixel, so a texture always has at least one pixel.
    if (width_ <= 0 || height_ <= 0 || pixels_.size() != static_cast<size_t>(width_) * height_ * 4) {
        width_ = height_ = 1;
        pixels_.assign(4, 255);
    }
}

std::shared_ptr<Texture> Texture::Deferred(int width, int height, std::function<std::vector<std::uint8_t>()> make) {
    // An invalid size gives 0 bytes, which sends the constructor to its white fallback. The cast
    // comes first so that the product is computed in size_t rather than int.
    const size_t bytes = width > 0 && height > 0 ? static_cast<size_t>(width) * height * 4 : 0;
    auto texture = std::make_shared<Texture>(width, height, std::vector<std::uint8_t>(bytes, 0));
    if (bytes && make) {
        texture->make_ = std::move(make);
        DeferredQueue().push_back(texture);
    } // otherwise the plain white texture's fallback stands
    return texture;
}

bool Texture::MakeNextDeferred() {
    auto& queue = DeferredQueue();
    while (!queue.empty()) {
        // Locking keeps the picture alive while it is drawn. Entries that have expired or were
        // already read are dropped without using up this call.
        const std::shared_ptr<Texture> next = queue.front().lock();
        queue.pop_front();
        if (next && !next->made()) {
            next->pixels();
            return true;
        }
    }
    return false;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (make_) {
        // Taken out and cleared before the call, so the function runs at most once and a read of
        // the pixels from inside it gets the clear ones instead of recursing.
        auto make = std::move(make_);
        make_ = nullptr;
        std::vector<std::uint8_t> made = make();
        if (made.size() == pixels_.size()) pixels_ = std::move(made); // else it stays clear
    }
    return pixels_;
}

std::shared_ptr<Texture> Texture::White() {
    static auto white = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>(4, 255));
    return white;
}

bool ReadImage(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    int channels = 0;
    // The last argument makes stb convert to four channels whatever the file holds, which the size
    // computed below relies on.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    if (!ReadImage(path, w, h, pixels)) {
        Log::Error("Texture: cannot read image \"" + path + "\" (" + stbi_failure_reason() + "); using a flat colour");
        return White();
    }
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Surplus bytes are accepted, but a short buffer is refused before stb can read past its end.
    // The final width * 4 is the row stride in bytes.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4 ||
        !stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("WritePng: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

} // namespace engine
