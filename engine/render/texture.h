#pragma once
// Images: RGBA pixels kept on the CPU and uploaded by the GL renderer on first use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    // `rgba` holds width·height·4 bytes, rows from the top.
    Texture(int width, int height, std::vector<std::uint8_t> rgba);

    // Loads a PNG/JPEG/... file. A missing or unreadable file logs one error and gives the plain
    // white texture, so whatever uses it shows its flat tint colour instead.
    static std::shared_ptr<Texture> Load(const std::string& path);
    // A 1×1 white texture shared by everyone.
    static std::shared_ptr<Texture> White();
    // A width×height picture whose pixels `make` draws the first time they are read (pictures
    // that take a while to draw and may never be shown). Pixels of the wrong size read as clear.
    static std::shared_ptr<Texture> Deferred(int width, int height, std::function<std::vector<std::uint8_t>()> make);
    // Draws the oldest deferred picture still held and not drawn yet; false when there is none.
    // The window loop draws one after each frame it shows, so pictures are ready before a screen
    // that shows them opens, and the first frame waits for none of them.
    static bool MakeNextDeferred();

    int width() const { return width_; }
    int height() const { return height_; }
    // Draws a deferred picture first (on the calling thread: the main thread, like everything else).
    const std::vector<std::uint8_t>& pixels() const;
    // Whether the pixels are there (false for a deferred picture not read yet).
    bool made() const { return !make_; }

private:
    int width_, height_;
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::function<std::vector<std::uint8_t>()> make_;
};

using TexturePtr = std::shared_ptr<Texture>;

// Writes RGBA pixels (rows from the top) as a PNG. Returns false (and logs an error) on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// Reads an image file as RGBA; false when it cannot be read.
bool ReadImage(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);

} // namespace engine
