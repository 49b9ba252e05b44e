/*
 * Builds the manual's generated markdown tables and splices them between marker lines.
 * refreshManual walks the names from manualSections in order, has manualSection pick the table
 * builder for each, and puts the result in place of the old body. The builders share row and
 * header for layout and take their figures from the engine's and model's own functions, so the
 * tables follow the code. A non-empty error string is the failure signal passed up from the bank
 * table to the caller; there is no shared mutable state.
 */
#include "tools/manual/ManualTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "audio/EgBase.h"
#include "audio/Lfo.h"
#include "audio/Oscillator.h"
#include "audio/filters/Chamberlin12dB.h"
#include "audio/filters/Moog4Pole.h"
#include "model/Parameters.h"
#include "tools/bank/ProgramText.h"

namespace {

constexpr double kRate = 44100.0;  // the figures are given at 44.1 kHz
constexpr double kPi = 3.14159265358979323846;
constexpr std::array<int, 7> kSettings = {0, 16, 32, 64, 96, 112, 127};  // editor values shown

// The envelopes' stage lengths, as the engine computes them.
struct Stages : Audio::EgBase {
    // Converts the engine's ramp length from samples to seconds at kRate. unitsTable passes 2.0 as
    // the longest ramp for attack and decay and 8.0 for release.
    static double rampSeconds(double longest, double x) {
        return rampSamples(longest, x, kRate) / kRate;
    }
};

// The pattern must hold exactly one conversion for a double. Text beyond 63 characters is cut off
// by snprintf.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "2.3 ms", "1.20 s", "0 ms".
std::string duration(double seconds) {
    // Without this case, a tiny ramp would print as "0.0 ms" or "0.4 ms". Above it the precision
    // follows the size: 0.0079 gives "7.9 ms", 0.25 gives "250 ms".
    if (seconds < 0.0005) return "0 ms";
    if (seconds < 0.01) return format("%.1f ms", seconds * 1000.0);
    if (seconds < 1.0) return format("%.0f ms", seconds * 1000.0);
    return format("%.2f s", seconds);
}

// "60 Hz", "1.2 kHz".
std::string frequency(double hz) {
    // Two decimals keep slow LFO speeds apart, so 0.25 prints as "0.25 Hz" and not "0.2 Hz" or
    // "0.3 Hz".
    if (hz < 1.0) return format("%.2f Hz", hz);
    if (hz < 100.0) return format("%.1f Hz", hz);
    if (hz < 1000.0) return format("%.0f Hz", hz);
    return format("%.1f kHz", hz / 1000.0);
}

std::string gain(double linear) {
    // Zero has no finite decibel value, so it is caught before the logarithm. A gain of 0.5 gives
    // "-6.0 dB" and 1.0 gives "+0.0 dB".
    if (linear <= 0.0) return "silent";
    return format("%+.1f dB", 20.0 * std::log10(linear));
}

// Divides in single precision before widening. This makes setting(126) equal the kNoteSpeed
// constant in unitsTable exactly; a division in double would give a slightly different number.
double setting(int value) { return static_cast<double>(static_cast<float>(value) / 127.0f); }

// An empty cell still gets its closing bar, so the column count holds, as for a program without a
// note range.
std::string row(const std::vector<std::string>& cells) {
    std::string line = "|";
    for (const std::string& cell : cells) line += " " + cell + " |";
    return line + "\n";
}

// Adds the separator line Markdown needs under the headings, one "---|" for each cell: two cells
// give "|---|---|".
std::string header(const std::vector<std::string>& cells) {
    std::string line = row(cells) + "|";
    for (std::size_t i = 0; i < cells.size(); ++i) line += "---|";
    return line + "\n";
}

// What the editor shows for a value: the menu entry, or the display text.
std::string shown(int index, float value) {
    const ParamInfo& info = paramInfo(index);
    if (isEnumParam(index)) {
        const ChoiceList list = listOf(index);
        return std::string(listEntry(list, decodeChoice(list, value).position));
    }
    return editorText(info.editorText, value);
}

std::string parameterTable() {
    std::string text = header({"#", "name", "default", "editor shows"});
    // By EditorText: menu, level, pan, semitones, detune, speed.
    static constexpr std::array<const char*, 6> kShows = {
        "menu",       "000..127",      "L, 99L..C..99R, R", "-36..+36 semitones",
        "-100..+100", "000..126, Note"};
    for (int i = 0; i < kNumParams; ++i) {
        const ParamInfo& info = paramInfo(i);
        text +=
            row({std::to_string(i), std::string("\"") + info.name + "\"",
                 shown(i, info.defaultValue), kShows[static_cast<std::size_t>(info.editorText)]});
    }
    return text;
}

std::string unitsTable() {
    std::vector<std::string> columns = {"setting"};
    for (const int v : kSettings) columns.push_back(std::to_string(v));
    std::string text = header(columns);
    // One table row: a label and a function from the normalised setting (0..1) to its text. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    struct Line {
        const char* what;
        std::string (*at)(double x);
    };
    static const Line kLines[] = {
        {"OSCn Volume, Master Volume (gain)", [](double x) { return gain(x); }},
        {"OSCn Pitch (transposition)",
         [](double x) {
             // Tunes note 60 and measures how far it moved: octave 5 with semitone 7 is 67, hence
             // "+7 st". No shift is written as a bare "0", since the signed format would print "+0
             // st".
             const Audio::OscTuning t = Audio::Oscillator::tuning(60, x);
             const int shift = t.octave * 12 + t.semitone - 60;
             return shift == 0 ? std::string("0") : format("%+.0f st", shift);
         }},
        {"OSCn Detune",
         [](double x) {
             return format("%+.0f cents", 1200.0 * std::log2(Audio::Oscillator::detuneFactor(x)));
         }},
        {"Filter Cutoff, 12dB types (nominal)",
         [](double x) {
             return frequency(Audio::Chamberlin12dB::omegaFor(x, kRate) * kRate / kPi);
         }},
        {"Filter Cutoff, 24dB lp (nominal)",
         [](double x) {
             return frequency(Audio::Moog4Pole::normalisedFrequency(x, kRate) * kRate);
         }},
        {"Filter Cutoff, 6dB types (corner)",
         [](double x) {
             // The formula below is the corner of a one-pole low-pass with coefficient x, whose
             // pole lies at 1 - x. At x = 1 the logarithm would be infinite, so both ends are
             // named in words. Setting 64 (x about 0.504) gives "4.9 kHz".
             if (x <= 0.0) return std::string("closed");
             if (x >= 1.0) return std::string("open");
             return frequency(-kRate * std::log(1.0 - x) / (2.0 * kPi));
         }},
        {"Filter Resonance, 12dB types (Q)",
         [](double x) { return format("%.1f", 1.0 / Audio::Chamberlin12dB::dampingFor(x)); }},
        {"Filter Resonance, 24dB lp (of self-oscillation)",
         [](double x) { return format("%.0f %%", 98.0 * x); }},
        {"Attack, Decay (all three envelopes)",
         [](double x) { return duration(Stages::rampSeconds(2.0, x)); }},
        {"Vol-EG Hold", [](double x) { return duration(2.0 * x * x); }},
        {"EG1/EG2 Hold", [](double x) { return duration(2.0 * x); }},
        {"Sustain (of the peak)", [](double x) { return format("%.0f %%", 100.0 * x); }},
        {"Release (all three envelopes)",
         [](double x) { return duration(Stages::rampSeconds(8.0, x)); }},
        {"LFO1/LFO2 Speed",
         [](double x) {
             constexpr double kNoteSpeed = 0.9921259880065918;  // 126/127 in single precision
             // The comparison is strict, so 126 still shows a frequency and, of the settings in
             // the table, only 127 shows "note".
             return x > kNoteSpeed ? std::string("note") : frequency(Audio::Lfo::speedToHz(x));
         }},
        {"Master-LFO Speed", [](double x) { return frequency(Audio::Lfo::speedToHz(x)); }},
    };
    for (const Line& line : kLines) {
        std::vector<std::string> cells = {line.what};
        for (const int v : kSettings) cells.push_back(line.at(setting(v)));
        text += row(cells);
    }
    return text;
}

std::string listTable() {
    std::string text = header({"parameters", "entries"});
    struct Group {
        const char* names;
        // Index of one parameter whose list stands for the whole group. It must be changed along
        // with the parameter order.
        int example;
    };
    static constexpr Group kGroups[] = {
        {"Osc1 Type, Osc2 Type, Osc3 Type", 0},
        {"Filter1 Type, Filter2 Type", 3},
        {"Vol-EG, EG1, EG2, LFO1, LFO2 Velocity-Map-Type", 5},
        {"LFO1 Type, LFO2 Type, Master-LFO1 Type, Master-LFO2 Type", 8},
        {"Visible Wavetable", 14},
        {"Interpolation Type", 15},
    };
    for (const Group& g : kGroups) {
        const ChoiceList list = listOf(g.example);
        std::string entries;
        for (int p = 0; p < listSize(list); ++p) {
            // Separators take up positions in the list but are not choices.
            if (isSeparator(list, p)) continue;
            entries += (entries.empty() ? "\"" : ", \"") + std::string(listEntry(list, p)) + "\"";
        }
        text += row({g.names, entries});
    }
    return text;
}

std::string bankTable(const std::filesystem::path& factoryDir, std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(factoryDir, ec)) {
        const std::string name = entry.path().filename().string();
        // The suffix has 8 characters; asking for more keeps the substr start in range and leaves
        // out a file named just ".vxp.txt".
        if (name.size() > 8 && name.substr(name.size() - 8) == ".vxp.txt") {
            files.push_back(entry.path());
        }
    }
    // If the directory cannot be opened, the iterator equals the end and the loop is skipped, so
    // the failure shows only here.
    if (ec) {
        error = factoryDir.string() + ": cannot be listed";
        return {};
    }
    // Directory order is unspecified. Sorting makes the output repeatable and fixes the "#"
    // column, which is the position in this order and not a number read from the file name.
    std::sort(files.begin(), files.end());
    std::string text = header({"#", "name", "category", "range", "description"});
    for (std::size_t p = 0; p < files.size(); ++p) {
        std::ifstream in(files[p], std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), {}};
        ProgramRecord program{};
        ProgramNotes notes;
        std::string why;
        // The first text that does not parse ends the whole table, so no partial bank reaches the
        // manual.
        if (!parseProgramText(source, program, notes, why)) {
            error = files[p].string() + ": " + why;
            return {};
        }
        // A negative low note means no range; the high note is then not looked at.
        const std::string range =
            notes.lowNote < 0 ? "" : noteName(notes.lowNote) + "-" + noteName(notes.highNote);
        text += row({std::to_string(p), program.name, notes.category, range, notes.description});
    }
    return text;
}

// The newline belongs to the marker, so the line must end right after "-->" with a plain line
// feed; with CR LF endings it is not found.
std::string beginMarker(std::string_view name) {
    return "<!-- generated: " + std::string(name) + " -->\n";
}
std::string endMarker(std::string_view name) {
    return "<!-- end generated: " + std::string(name) + " -->\n";
}

}  // namespace

// Each name needs a branch in manualSection and a marker pair at the matching place in the manual.
std::vector<std::string> manualSections() { return {"parameters", "lists", "units", "bank"}; }

std::string manualSection(std::string_view name, const std::filesystem::path& factoryDir,
                          std::string& error) {
    if (name == "parameters") return parameterTable();
    if (name == "lists") return listTable();
    if (name == "units") return unitsTable();
    if (name == "bank") return bankTable(factoryDir, error);
    // Error is set only on failure and never cleared, so callers pass it in empty.
    error = "unknown part " + std::string(name);
    return {};
}

// Works on a copy and assigns `refreshed` only after the last part, so a failure leaves it
// untouched. `error` must be empty on entry, because any text in it counts as a failed part.
bool refreshManual(std::string_view manual, const std::filesystem::path& factoryDir,
                   std::string& refreshed, std::string& error) {
    std::string text(manual);
    std::size_t from = 0;
    for (const std::string& name : manualSections()) {
        const std::string begin = beginMarker(name);
        const std::string end = endMarker(name);
        // Searching from the end of the previous part is what enforces the order: a part placed
        // too early is not found.
        const std::size_t b = text.find(begin, from);
        const std::size_t e = b == std::string::npos ? b : text.find(end, b);
        if (b == std::string::npos || e == std::string::npos ||
            text.find(begin, b + begin.size()) != std::string::npos) {
            error = "the manual needs one \"" + begin.substr(0, begin.size() - 1) +
                    "\" and one \"" + end.substr(0, end.size() - 1) +
                    "\" line, in the order of the parts";
            return false;
        }
        const std::string body = manualSection(name, factoryDir, error);
        if (!error.empty()) return false;
        // Replaces only what lies between the markers. With the bank's begin marker (25
        // characters) at 100 and its end marker at 325, 200 characters from 125 on are exchanged.
        text.replace(b + begin.size(), e - b - begin.size(), body);
        // Uses the new body's length, since e is stale after the replacement. In the same example
        // a body of 260 and an end marker of 29 characters give 414.
        from = b + begin.size() + body.size() + end.size();
    }
    refreshed = text;
    return true;
}
