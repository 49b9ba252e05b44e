// vornalux-art: draws the editor's 23 bitmaps and writes them as BMP files into a folder.
//
//   vornalux-art OUTPUT_FOLDER
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/toolkit/BmpFile.h"
#include "tools/art/Art.h"

namespace {

// Exit codes: a failed write and a wrong argument count can be told apart by the calling script.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Palette8 pictures pass through quantize and may lose colours beyond 256; TrueColour pictures
// skip it and keep their shading.
enum class Depth { Palette8, TrueColour };

// The id and name form the file name. draw is only stored here and runs when main reaches the
// entry.
struct Picture {
    int id;
    const char* name;
    Depth depth;
    std::function<Image()> draw;
};

std::vector<Picture> pictures() {
    std::vector<Picture> all = {
        {100, "panel", Depth::Palette8, Art::panel},
        {101, "wavetable", Depth::Palette8, Art::wavetableBackground},
        {102, "modbox", Depth::TrueColour, Art::modBox},
        {103, "menu-oscillator", Depth::Palette8, [] { return Art::menuStrip(95); }},
        {104, "menu-velocity", Depth::Palette8, [] { return Art::menuStrip(86); }},
        {105, "menu-filter", Depth::Palette8, [] { return Art::menuStrip(103); }},
        {106, "menu-lfo", Depth::Palette8, [] { return Art::menuStrip(50); }},
        {107, "menu-interpolation", Depth::Palette8, [] { return Art::menuStrip(109); }},
        {108, "menu-view", Depth::Palette8, [] { return Art::menuStrip(27); }},
        {109, "knob", Depth::TrueColour, Art::knobStrip},
        {110, "help", Depth::Palette8, Art::help},
    };
    // The order must match the action numbers in toolButton, since the index serves as both: entry
    // 5, sine, becomes bitmap 116 drawn with action 5.
    const char* buttons[] = {"invert", "mirror", "shrink", "grow",     "clear", "sine",
                             "saw",    "square", "pulse",  "triangle", "copy",  "paste"};
    for (int i = 0; i < 12; ++i) {
        // i is captured by value because the function runs after this loop has ended.
        all.push_back({111 + i, buttons[i], Depth::Palette8, [i] { return Art::toolButton(i); }});
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: vornalux-art OUTPUT_FOLDER";
    // Tested first, as a lone --help would otherwise be taken for the folder name.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage << "\n";
        return kSuccess;
    }
    if (argc != 2) {
        std::cerr << "vornalux-art: " << usage << "\n";
        return kUsageError;
    }
    const std::string folder = argv[1];
    for (const Picture& p : pictures()) {
        const Image image = p.draw();
        std::vector<unsigned char> bytes;
        if (p.depth == Depth::TrueColour) {
            bytes = encodeBmp24(image);
        } else {
            const Indexed indexed = quantize(image);
            bytes = encodeBmp8(image.width(), image.height(), indexed.palette, indexed.indices);
        }
        // Gives names such as 109-knob.bmp inside the folder, which is not created here.
        const std::string path = folder + "/" + std::to_string(p.id) + "-" + p.name + ".bmp";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open stays failed through write, so this test covers both. The
        // run stops at the first failure and leaves the files already written.
        if (!out) {
            std::cerr << "vornalux-art: cannot write " << path << "\n";
            return kFailure;
        }
    }
    return kSuccess;
}
