// Test helpers: a temporary folder, hand-made PDFs (with correct cross
// references) and JPEG pixel reads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "render/render.hpp"

namespace quillmere::render::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) const;
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// A PDF whose objects are numbered 1.. in order; object 1 must be the catalog.
// Each entry is the text between "n 0 obj" and "endobj".
std::string make_pdf(const std::vector<std::string>& objects);

// A stream object body with the given dictionary entries and data.
std::string stream_object(const std::string& dictionary, const std::string& data);

// A one-page PDF of width x height points drawing `content`, with /Rotate.
std::string single_page_pdf(int width, int height, const std::string& content, int rotate = 0);

// A small PDF whose page draws nested forms `fan_out` times per level, `depth`
// levels deep: a few hundred bytes that take practically forever to render.
std::string fan_out_pdf(int depth, int fan_out);

struct Rgb {
    int red;
    int green;
    int blue;
};

// Decodes the JPEG and returns the colour at (x, y).
Rgb pixel_at(const Bytes& jpeg, int x, int y);

}  // namespace quillmere::render::testing
