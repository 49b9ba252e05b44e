/*
 * Converts between a program record and its line-based text, in both directions. Reading fills the
 * record with the initial program and then feeds the text line by line to a Reader, which writes
 * accepted values straight into the record, so whatever the text leaves out keeps its initial
 * value. Rules that need the complete text wait for the Reader's finish, called once after the
 * last line. Writing uses the same parameter names, route keys and entry texts that reading looks
 * up, so a key or entry changed in its table changes for both.
 */
#include "tools/bank/ProgramText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "model/InitialProgram.h"
#include "model/Parameters.h"
#include "model/Routes.h"

namespace {

constexpr int kMaxNameLength = kProgramNameSize - 1;  // the record keeps a terminator
constexpr int kNameColumn = 24;                       // '=' aligned after the longest name
constexpr char kCommentMark = '#';

// A route's keys in the text, in the order of the record's rows (their ranges are the model's).
constexpr std::array<std::string_view, kNumModRows> kRouteKeys{
    "Source", "Destination", "Start", "End", "Mid X", "Mid Y", "Mid Multiplicity"};

// The parameters in the order the text lists them; a blank line opens each group.
struct TextEntry {
    Param param;
    bool opensGroup;
};
// These two helpers fill kTextOrder, whose size is fixed at kNumParams. An entry too many does not
// compile, but one too few leaves a zero-valued entry at the end, so a new parameter needs its own
// line in the table.
constexpr TextEntry group(Param p) { return {p, true}; }
constexpr TextEntry member(Param p) { return {p, false}; }
// clang-format off
constexpr std::array<TextEntry, kNumParams> kTextOrder{{
    group(Param::Osc1Type), member(Param::Osc1Volume), member(Param::Osc1Pan),
    member(Param::Osc1Pitch), member(Param::Osc1Detune),
    group(Param::Osc2Type), member(Param::Osc2Volume), member(Param::Osc2Pan),
    member(Param::Osc2Pitch), member(Param::Osc2Detune),
    group(Param::Osc3Type), member(Param::Osc3Volume), member(Param::Osc3Pan),
    member(Param::Osc3Pitch), member(Param::Osc3Detune),
    group(Param::Filter1Type), member(Param::Filter1Cutoff), member(Param::Filter1Resonance),
    group(Param::Filter2Type), member(Param::Filter2Cutoff), member(Param::Filter2Resonance),
    group(Param::VolEgVelocityMap), member(Param::VolEgAttack), member(Param::VolEgHold),
    member(Param::VolEgDecay), member(Param::VolEgSustain), member(Param::VolEgRelease),
    group(Param::Eg1VelocityMap), member(Param::Eg1Attack), member(Param::Eg1Hold),
    member(Param::Eg1Decay), member(Param::Eg1Sustain), member(Param::Eg1Release),
    group(Param::Eg2VelocityMap), member(Param::Eg2Attack), member(Param::Eg2Hold),
    member(Param::Eg2Decay), member(Param::Eg2Sustain), member(Param::Eg2Release),
    group(Param::Lfo1Type), member(Param::Lfo1Speed), member(Param::Lfo1VelocityMap),
    group(Param::Lfo2Type), member(Param::Lfo2Speed), member(Param::Lfo2VelocityMap),
    group(Param::MasterLfo1Type), member(Param::MasterLfo1Speed),
    group(Param::MasterLfo2Type), member(Param::MasterLfo2Speed),
    group(Param::InterpolationType), member(Param::VisibleWavetable), member(Param::MasterVolume),
}};
// clang-format on

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // A text of nothing but blanks has no last character to find, so it must return before the
    // length is computed.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The line without its comment; a '#' inside a quoted name does not start one.
std::string_view stripComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Skips the character after a backslash, so an escaped quote does not close the name. In
        // "a\"#b" # note the first '#' is still quoted and stays; the second one cuts the line.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == kCommentMark) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Quotes a piece of text for an error message without escaping it; formatQuoted is the one whose
// output can be read back.
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The whole text must be a number: "12x", an empty text, surrounding blanks and values that do not
// fit 32 bits give no result. A leading '-' is accepted, a leading '+' is not.
std::optional<std::int32_t> parseInt(std::string_view s) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

std::optional<float> parseFloat(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // std::from_chars does not accept a leading '+', so it is removed by hand. The general format
    // takes "0.5" and "5e-1" but also "nan" and "inf", so callers have to test the range of the
    // result.
    if (s.front() == '+') s.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Shortest decimal text that reads back as the same float.
std::string formatFloat(float value) {
    // Fixed notation keeps exponents out of the text. The largest float has 39 digits before the
    // point, so 64 characters are enough.
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc()) return "nan";
    return std::string(text, end);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isPrintable(unsigned char c) { return c >= 0x20 && c < 0x7f; }

// A quoted text with the escapes \" \\ and \xHH; `what` names it in errors ("the name").
bool parseQuoted(std::string_view value, std::string_view what, std::size_t maxLength,
                 std::string& name, std::string& error) {
    const std::string it(what);
    // The length is tested as well because a single quote character would pass as both the first
    // and the last.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        error = it + " must be written in double quotes";
        return false;
    }
    const std::string_view body = value.substr(1, value.size() - 2);
    name.clear();
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') {
            error = "a quote inside " + it + " must be written \\\"";
            return false;
        }
        if (c != '\\') {
            if (!isPrintable(static_cast<unsigned char>(c))) {
                error = it + " holds a character outside printable ASCII (write it \\xHH)";
                return false;
            }
            name += c;
            continue;
        }
        if (i + 1 >= body.size()) {
            error = it + " ends inside an escape";
            return false;
        }
        const char kind = body[++i];
        if (kind == '"' || kind == '\\') {
            // Both digits must lie inside the body, so a short "\x4" falls through to the unknown
            // escape error. "\x41" gives 4 * 16 + 1 = 65, the letter A.
            name += kind;
        } else if (kind == 'x' && i + 2 < body.size() && hexDigit(body[i + 1]) >= 0 &&
                   hexDigit(body[i + 2]) >= 0) {
            const int byte = hexDigit(body[i + 1]) * 16 + hexDigit(body[i + 2]);
            // Stored names end at the first zero byte, so one inside the name would cut off the
            // rest when it is read back.
            if (byte == 0) {
                error = it + " cannot hold the byte \\x00";
                return false;
            }
            name += static_cast<char>(byte);
            i += 2;
        } else {
            error = "unknown escape in " + it + " (use \\\", \\\\ or \\xHH)";
            return false;
        }
    }
    // Measured after decoding, so an escape such as \xE9 counts as one character, not four.
    if (name.size() > maxLength) {
        error = it + " " + quoted(name) + " is longer than " + std::to_string(maxLength) +
                " characters";
        return false;
    }
    return true;
}

bool parseName(std::string_view value, std::string& name, std::string& error) {
    return parseQuoted(value, "the name", kMaxNameLength, name, error);
}

std::string formatQuoted(std::string_view body) {
    std::string text = "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char raw : body) {
        // Bytes from 0x80 up would be negative where char is signed, and the shift below would
        // then index outside kHex.
        const auto c = static_cast<unsigned char>(raw);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (isPrintable(c)) {
            text += static_cast<char>(c);
        } else {
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 0xf];
        }
    }
    return text + "\"";
}

// strnlen stops at kMaxNameLength even if the stored name has no terminator. That keeps the read
// inside the array and the result no longer than parseName accepts.
std::string formatName(const char (&stored)[kProgramNameSize]) {
    return formatQuoted(std::string_view(stored, strnlen(stored, kMaxNameLength)));
}

// The match is exact, including case, and the returned index itself serves as the stored code for
// route sources and destinations. Reordering such a list would therefore change what existing
// records mean.
template <std::size_t N>
int findText(const std::array<std::string_view, N>& texts, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] == text) return static_cast<int>(i);
    }
    return -1;
}

// Flats, not sharps: '#' opens a comment in the text.
constexpr std::array<std::string_view, 12> kPitchClasses{"C",  "Db", "D",  "Eb", "E",  "F",
                                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};

// "C4", "Gb2", "C-1": MIDI note, octave 4 starting at note 60.
std::optional<int> parseNote(std::string_view text) {
    // A 'b' in second place is always a flat sign, since an octave starts with a digit or '-'.
    // "Gb2" splits into Gb, class 6, and octave 2, which gives (2 + 1) * 12 + 6 = 42.
    const bool flat = text.size() > 1 && text[1] == 'b';
    const std::string_view name = text.substr(0, flat ? 2 : 1);
    const int pc = findText(kPitchClasses, name);
    const auto octave = parseInt(text.substr(name.size()));
    if (pc < 0 || !octave) return std::nullopt;
    const int note = (*octave + 1) * 12 + pc;
    if (note < 0 || note > kTopNote) return std::nullopt;
    return note;
}

// Longest description a text may carry, so that it fits one line of a table.
constexpr std::size_t kMaxDescriptionLength = 100;

int findParameter(std::string_view name) {
    for (int i = 0; i < kNumParams; ++i) {
        if (name == paramInfo(i).name) return i;
    }
    return -1;
}

// The list position of an entry text; separators are never found.
int findEntry(ChoiceList list, std::string_view text) {
    // Walks list positions, separators included, so the result counts them too. It is a position
    // to pass to encodeChoice, not a choice number.
    for (int p = 0; p < listSize(list); ++p) {
        if (!isSeparator(list, p) && listEntry(list, p) == text) return p;
    }
    return -1;
}


std::string padded(std::string_view key) {
    std::string line(key);
    // "Name" gets 20 blanks. Without the test, the unsigned subtraction would wrap for a key
    // longer than the column.
    if (line.size() < kNameColumn) line.append(kNameColumn - line.size(), ' ');
    return line + " = ";
}

// A text starts in Top, and a header switches to Route or Wavetable. No header leads back, so the
// name, the notes and the parameters have to come before the first section.
enum class Section { Top, Route, Wavetable };

// Reading state of one text.
class Reader {
public:
    Reader(ProgramRecord& program, ProgramNotes& notes) : program(program), notes(notes) {}

    // Handles one line and returns false with a message on the first error. The comment goes
    // first, so a line holding just a comment counts as empty; a '[' at the start opens a new
    // section whichever one is open.
    bool line(int number, std::string_view raw, std::string& error) {
        const std::string_view text = trim(stripComment(raw));
        if (text.empty()) return true;
        if (text.front() == '[') return header(number, text, error);
        switch (section) {
        case Section::Top:
            return topEntry(text, error);
        case Section::Route:
            return routeEntry(text, error);
        case Section::Wavetable:
            return pointEntry(text, error);
        }
        return true;
    }

    // Checks what can only be checked once a section is complete.
    bool finish(std::string& error) {
        for (int t = 0; t < kNumWavetables; ++t) {
            // Wavetables without a header keep the points of the initial program and are not
            // checked.
            if (wavetableLine[t] != 0 && !checkEndPoints(t, error)) return false;
        }
        // This has to wait for the end of the text because the oscillator types and pitches it
        // depends on may stand below the Range line.
        return rangeLine == 0 || checkRange(error);
    }

    // The line an error belongs to when it is not the line being read (0: that line).
    int errorLine() const { return failedLine; }

private:
    bool header(int number, std::string_view text, std::string& error) {
        if (text.back() != ']') {
            error = "a section header must end with ']'";
            return false;
        }
        const std::string_view inner = trim(text.substr(1, text.size() - 2));
        const auto space = inner.find(' ');
        const std::string_view kind = inner.substr(0, space);
        // A missing or unreadable number becomes 0, which the range test below rejects, so
        // "[Route]", "[Route x]" and "[Route 9]" share one message.
        const std::int32_t which =
            space == std::string_view::npos ? 0 : parseInt(trim(inner.substr(space))).value_or(0);
        const bool isRoute = kind == "Route";
        const bool isWavetable = kind == "Wavetable";
        if (!isRoute && !isWavetable) {
            error = "unknown section " + quoted(inner) + " (use [Route 1..4] or [Wavetable 1..4])";
            return false;
        }
        const int count = isRoute ? kNumRoutes : kNumWavetables;
        if (which < 1 || which > count) {
            error = "section " + quoted(inner) + " needs a number 1.." + std::to_string(count);
            return false;
        }
        index = which - 1;
        // Holds the line of the section's header. Lines count from 1, so 0 can stand for "not
        // seen", and the same value later tells finish which wavetables to check and where to
        // report them.
        int& seen = isRoute ? routeLine[index] : wavetableLine[index];
        if (seen != 0) {
            error = "section " + quoted(inner) + " appears twice (first on line " +
                    std::to_string(seen) + ")";
            return false;
        }
        seen = number;
        if (isRoute) {
            section = Section::Route;
        } else {
            section = Section::Wavetable;
            current = index;
            // A wavetable section replaces the whole initial curve, so the old points are cleared
            // before the first new one arrives. A route section works differently: fields it does
            // not mention keep their initial values.
            program.pointCounts[index] = 0;
            std::memset(program.points[index], 0, sizeof program.points[index]);
        }
        return true;
    }

    static bool splitKey(std::string_view text, std::string_view& key, std::string_view& value,
                         std::string& error) {
        // Splits at the first '=', so a quoted name may contain more of them. An empty key or
        // value passes here and is left for the caller to refuse.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) {
            error = "expected \"name = value\", found " + quoted(text);
            return false;
        }
        key = trim(text.substr(0, equals));
        value = trim(text.substr(equals + 1));
        return true;
    }

    bool topEntry(std::string_view text, std::string& error) {
        std::string_view key;
        std::string_view value;
        if (!splitKey(text, key, value, error)) return false;
        if (key == "Name") {
            if (nameSeen) {
                error = "the name is given twice";
                return false;
            }
            nameSeen = true;
            std::string name;
            if (!parseName(value, name, error)) return false;
            // The initial name may be longer than the new one, so its bytes are cleared first.
            // parseName allows at most kProgramNameSize - 1 bytes, so the last one stays zero as
            // the terminator.
            std::memset(program.name, 0, sizeof program.name);
            std::memcpy(program.name, name.data(), name.size());
            return true;
        }
        if (key == "Category" || key == "Description" || key == "Range") {
            return noteEntry(key, value, error);
        }
        const int i = findParameter(key);
        if (i < 0) {
            error = "unknown parameter name " + quoted(key);
            return false;
        }
        if (paramSeen[i]) {
            error = "parameter " + quoted(key) + " is given twice";
            return false;
        }
        paramSeen[i] = true;
        if (isEnumParam(i)) {
            const ChoiceList list = listOf(i);
            const int position = findEntry(list, value);
            if (position < 0) {
                error = "unknown entry text " + quoted(value) + " for " + quoted(key);
                return false;
            }
            // Choices are stored as floats like the other parameters; formatProgramText gets the
            // list position back through decodeChoice.
            program.params[i] = encodeChoice(list, position);
            return true;
        }
        const auto number = parseFloat(value);
        if (!number) {
            error = "value " + quoted(value) + " of " + quoted(key) + " is not a number";
            return false;
        }
        // Written as a negated test so that "nan" is refused: it fails both comparisons, whereas a
        // test for < 0 or > 1 would let it through.
        if (!(*number >= 0.0f && *number <= 1.0f)) {
            error = "value " + std::string(value) + " of " + quoted(key) + " is outside 0..1";
            return false;
        }
        program.params[i] = *number;
        return true;
    }

    bool noteEntry(std::string_view key, std::string_view value, std::string& error) {
        // topEntry passes on just these three keys, so the last branch stands for "Range".
        int& seen = key == "Category"      ? categorySeen
                    : key == "Description" ? descriptionSeen
                                           : rangeLine;
        if (seen != 0) {
            error = quoted(key) + " is given twice";
            return false;
        }
        // Relies on the caller having set lineNumber before this line was read. For a range the
        // value also tells finish that there is one to check, and gives checkRange the line to
        // report.
        seen = lineNumber;
        if (key == "Category") {
            if (findText(kProgramCategories, value) < 0) {
                std::string known;
                for (const std::string_view c : kProgramCategories) {
                    known += (known.empty() ? "" : ", ") + std::string(c);
                }
                error = "unknown category " + quoted(value) + " (use one of " + known + ")";
                return false;
            }
            notes.category = std::string(value);
            return true;
        }
        if (key == "Description") {
            return parseQuoted(value, "the description", kMaxDescriptionLength, notes.description,
                               error);
        }
        // "C2..C5" gives 36 and 72. Without the dots the high note stays empty and the entry is
        // refused; a range of a single note, as "C2..C2", is allowed.
        const auto dots = value.find("..");
        const auto low = parseNote(trim(value.substr(0, dots)));
        const auto high =
            dots == std::string_view::npos ? std::nullopt : parseNote(trim(value.substr(dots + 2)));
        if (!low || !high || *low > *high) {
            error = "a range is two notes from low to high, as \"C2..C5\", found " + quoted(value);
            return false;
        }
        notes.lowNote = *low;
        notes.highNote = *high;
        return true;
    }

    // Every sounding oscillator follows the keyboard up to the range's top note: a transposed
    // note above 127 would play as 127.
    bool checkRange(std::string& error) {
        constexpr int kTranspositionRange = 36;
        constexpr int kNoiseChoice = 9;  // "gaussian noise" ignores the note
        for (int o = 0; o < 3; ++o) {
            // Adding the oscillator number needs the three type parameters to be neighbours in
            // Param, and likewise the three pitches. The leading :: is required because the member
            // named index hides the function.
            const float type = program.params[::index(Param::Osc1Type) + o];
            const int choice = decodeChoice(ChoiceList::A, type).choice;
            if (choice == 0 || choice == kNoiseChoice) continue;
            const double pitch = program.params[::index(Param::Osc1Pitch) + o];
            // Maps the stored pitch 0..1 to -36..36 semitones, cut towards zero: 0.5 gives 0 and
            // 0.75 gives 36 * 0.5 = 18. With the top note at 127, a range up to C9 (120) would
            // reach 138 and fail, and the message names 127 - 18 = 109, Db8, as the limit.
            const int shift =
                static_cast<int>(std::trunc(kTranspositionRange * (2.0 * pitch - 1.0)));
            if (notes.highNote + shift > kTopNote) {
                failedLine = rangeLine;
                error = "the range reaches " + noteName(notes.highNote) + ", but oscillator " +
                        std::to_string(o + 1) + " (transposed " + std::to_string(shift) +
                        ") stops following the keyboard above " + noteName(kTopNote - shift);
                return false;
            }
        }
        return true;
    }

    bool routeEntry(std::string_view text, std::string& error) {
        std::string_view key;
        std::string_view value;
        if (!splitKey(text, key, value, error)) return false;
        int row = -1;
        for (int r = 0; r < kNumModRows; ++r) {
            if (kRouteKeys[static_cast<std::size_t>(r)] == key) row = r;
        }
        if (row < 0) {
            error = "unknown route field " + quoted(key) +
                    " (use Source, Destination, Start, End, Mid X, Mid Y, Mid Multiplicity)";
            return false;
        }
        // One bit per row of the route: "Start" is row 2 and uses bit value 4. Eight bits are
        // enough for the seven keys.
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << row);
        if (routeFieldsSeen[index] & bit) {
            error = "route field " + quoted(key) + " is given twice";
            return false;
        }
        routeFieldsSeen[index] |= bit;
        std::int32_t code = 0;
        if (row == static_cast<int>(ModRow::Source)) {
            code = findText(kModSourceTexts, value);
            if (code < 0) {
                error = "unknown route source " + quoted(value);
                return false;
            }
        } else if (row == static_cast<int>(ModRow::Destination)) {
            code = findText(kModDestinationTexts, value);
            if (code < 0) {
                error = "unknown route destination " + quoted(value);
                return false;
            }
        } else {
            const auto number = parseInt(value);
            // The numeric fields take their limits from the model's table; both ends are allowed.
            const RouteRowRange& field = kRouteRows[static_cast<std::size_t>(row)];
            if (!number) {
                error =
                    "route field " + quoted(key) + " needs a whole number, found " + quoted(value);
                return false;
            }
            if (*number < field.low || *number > field.high) {
                error = "route field " + quoted(key) + " value " + std::to_string(*number) +
                        " is outside " + std::to_string(field.low) + ".." +
                        std::to_string(field.high);
                return false;
            }
            code = *number;
        }
        program.modRows[row][index] = code;
        return true;
    }

    bool pointEntry(std::string_view text, std::string& error) {
        std::array<std::string_view, 3> fields;
        std::size_t found = 0;
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto gap = rest.find_first_of(" \t");
            const std::string_view field = rest.substr(0, gap);
            if (found == fields.size()) {
                // A fourth field sets the count to 4, so the one test below catches too many
                // fields as well as too few.
                found = fields.size() + 1;
                break;
            }
            fields[found++] = field;
            // Trimming removes the whole run of blanks, so several between two numbers do not
            // produce an empty field.
            rest = gap == std::string_view::npos ? std::string_view{} : trim(rest.substr(gap));
        }
        if (found != fields.size()) {
            error = "a point needs three numbers \"x y multiplicity\", found " + quoted(text);
            return false;
        }
        const auto x = parseInt(fields[0]);
        const auto y = parseFloat(fields[1]);
        const auto m = parseInt(fields[2]);
        if (!x || !y || !m) {
            error = "a point needs a whole x, a number y and a whole multiplicity, found " +
                    quoted(text);
            return false;
        }
        std::int32_t& count = program.pointCounts[current];
        const std::string where = "wavetable " + std::to_string(current + 1);
        // Must come before the store at the end, which would otherwise write past the array. A
        // point beyond the limit is reported as such even if its values are wrong too.
        if (count == kMaxPoints) {
            error = where + " has more than 100 points";
            return false;
        }
        if (*x < 0 || *x > kPointXMax) {
            error = where + ": x " + std::to_string(*x) + " is outside 0..8192";
            return false;
        }
        // Strictly ascending: after a point at x 4096, another at 4096 is refused just like one at
        // 4000.
        if (count > 0 && *x <= program.points[current][count - 1].x) {
            error = where + ": x " + std::to_string(*x) + " does not ascend (after x " +
                    std::to_string(program.points[current][count - 1].x) + ")";
            return false;
        }
        if (!(*y >= -1.0f && *y <= 1.0f)) {
            error = where + ": y " + std::string(fields[1]) + " is outside -1..1";
            return false;
        }
        if (*m < kMinMultiplicity || *m > kMaxMultiplicity) {
            error = where + ": multiplicity " + std::to_string(*m) + " is outside 1..3";
            return false;
        }
        // count refers to the record's own pointCounts entry, so the increment is what makes the
        // new point part of the wavetable.
        program.points[current][count++] = StoredPoint{*x, *y, *m};
        return true;
    }

    // Both end points, x 0 and x 8192, at y 0 and sharp.
    bool checkEndPoints(int t, std::string& error) {
        const std::int32_t count = program.pointCounts[t];
        const StoredPoint* points = program.points[t];
        auto isEnd = [](const StoredPoint& p, std::int32_t x) {
            return p.x == x && p.y == 0.0f && p.multiplicity == kMaxMultiplicity;
        };
        const std::string where = "wavetable " + std::to_string(t + 1);
        // By now the whole text has been read, so the error is tied to the section's header line.
        // Setting it before the tests does no harm, as the caller asks for it after a failure.
        failedLine = wavetableLine[t];
        if (count == 0 || !isEnd(points[0], 0)) {
            error = where + " must begin with the end point \"0 0 3\"";
            return false;
        }
        if (count < 2 || !isEnd(points[count - 1], kPointXMax)) {
            error = where + " must end with the end point \"8192 0 3\"";
            return false;
        }
        return true;
    }

    ProgramRecord& program;
    ProgramNotes& notes;
    Section section = Section::Top;
    int index = 0;    // route or wavetable of the open section
    int current = 0;  // wavetable receiving points
    bool nameSeen = false;
    std::array<bool, kNumParams> paramSeen{};
    std::array<int, kNumRoutes> routeLine{};  // line of each route's header, 0 if none
    std::array<int, kNumWavetables> wavetableLine{};
    std::array<std::uint8_t, kNumRoutes> routeFieldsSeen{};
    int failedLine = 0;
    int categorySeen = 0;  // lines of the notes, 0 if not given
    int descriptionSeen = 0;
    int rangeLine = 0;

public:
    // Public because parseProgramText sets it before each call of line; noteEntry reads it.
    int lineNumber = 0;  // the line being read
};

// A route counts as unused if every row holds its initial value from kRouteRows. One differing
// field is enough for formatProgramText to write the route with all its rows.
bool routeIsUnused(const ProgramRecord& program, int route) {
    for (int r = 0; r < kNumModRows; ++r) {
        if (program.modRows[r][route] != kRouteRows[static_cast<std::size_t>(r)].initial) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string noteName(int note) {
    // The remainder of a negative number is negative in C++, so 12 is added before the second one.
    // Note 42 gives class 6 and octave (42 - 6) / 12 - 1 = 2, "Gb2"; note -1 gives class 11,
    // "B-2".
    const int pc = ((note % 12) + 12) % 12;
    const int octave = (note - pc) / 12 - 1;
    return std::string(kPitchClasses[static_cast<std::size_t>(pc)]) + std::to_string(octave);
}

// The notes are read and checked but then dropped, so a wrong category or range still makes the
// text fail.
bool parseProgramText(std::string_view text, ProgramRecord& program, std::string& error) {
    ProgramNotes notes;
    return parseProgramText(text, program, notes, error);
}

bool parseProgramText(std::string_view text, ProgramRecord& program, ProgramNotes& notes,
                      std::string& error) {
    // Must happen before the first line is read, since the lines overwrite single values of it.
    // After an error the record and the notes hold whatever was read up to that point.
    program = initialProgram();
    notes = ProgramNotes{};
    Reader reader(program, notes);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // The remainder after a final line break is empty and ends the loop, so it does not count
        // as another line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string message;
        reader.lineNumber = number;
        if (!reader.line(number, raw, message)) {
            error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
    }
    std::string message;
    if (!reader.finish(message)) {
        error = "line " + std::to_string(reader.errorLine()) + ": " + message;
        return false;
    }
    return true;
}

std::string formatProgramText(const ProgramRecord& program) {
    return formatProgramText(program, ProgramNotes{});
}

std::string formatProgramText(const ProgramRecord& program, const ProgramNotes& notes) {
    std::string text = padded("Name") + formatName(program.name) + "\n";
    if (!notes.category.empty()) text += padded("Category") + notes.category + "\n";
    if (!notes.description.empty()) {
        text += padded("Description") + formatQuoted(notes.description) + "\n";
    }
    // A negative low note means no range was given; 0 is a real note, C-1.
    if (notes.lowNote >= 0) {
        text += padded("Range") + noteName(notes.lowNote) + ".." + noteName(notes.highNote) + "\n";
    }
    for (const TextEntry& entry : kTextOrder) {
        const int i = index(entry.param);
        if (entry.opensGroup) text += "\n";
        text += padded(paramInfo(i).name);
        if (isEnumParam(i)) {
            const ChoiceList list = listOf(i);
            // Prints the entry at the list position, not the choice number, matching what
            // findEntry looks up.
            text += listEntry(list, decodeChoice(list, program.params[i]).position);
        } else {
            // The value is written as stored, without a range test. A record holding 1.5 gives a
            // text that parseProgramText refuses.
            text += formatFloat(program.params[i]);
        }
        text += "\n";
    }
    for (int c = 0; c < kNumRoutes; ++c) {
        if (routeIsUnused(program, c)) continue;
        text += "\n[Route " + std::to_string(c + 1) + "]\n";
        for (int r = 0; r < kNumModRows; ++r) {
            const std::int32_t value = program.modRows[r][c];
            text += padded(kRouteKeys[static_cast<std::size_t>(r)]);
            // Keeps the code from indexing outside the lists of source and destination texts. A
            // code without a text is printed as a plain number, which routeEntry then reports as
            // an unknown source or destination.
            const bool inRange =
                value >= 0 && value <= kRouteRows[static_cast<std::size_t>(r)].high;
            if (r == static_cast<int>(ModRow::Source) && inRange) {
                text += kModSourceTexts[static_cast<std::size_t>(value)];
            } else if (r == static_cast<int>(ModRow::Destination) && inRange) {
                text += kModDestinationTexts[static_cast<std::size_t>(value)];
            } else {
                text += std::to_string(value);
            }
            text += "\n";
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        text += "\n[Wavetable " + std::to_string(t + 1) + "]\n";
        std::int32_t count = program.pointCounts[t];
        // A record may carry a count outside the array, so it is limited to 0..kMaxPoints before
        // the loop; a negative count leaves the section with just its header.
        if (count < 0) count = 0;
        if (count > kMaxPoints) count = kMaxPoints;
        for (std::int32_t j = 0; j < count; ++j) {
            const StoredPoint& p = program.points[t][j];
            text += std::to_string(p.x) + " " + formatFloat(p.y) + " " +
                    std::to_string(p.multiplicity) + "\n";
        }
    }
    return text;
}
