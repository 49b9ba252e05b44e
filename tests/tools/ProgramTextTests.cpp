// The program text: the committed factory texts, defaults, encodings, and every refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "FactoryTexts.h"
#include "model/Parameters.h"
#include "tools/bank/ProgramText.h"

namespace {

// The text without comment lines and trailing comments; blank lines stay, except those before
// the first line of content.
std::string withoutComments(const std::string& text) {
    // Goes line by line and follows the quotes, so that a # inside a quoted name or description
    // isn't taken for a comment.
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a line break, end is the text's size, so start passes it and the
        // loop stops. The line still gets a line break in the result.
        start = end + 1;
        const auto first = line.find_first_not_of(" \t");
        // A line holding only a comment vanishes with its line break instead of turning into a
        // blank line.
        if (first != std::string::npos && line[first] == '#') continue;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Inside quotes a backslash takes the next character with it, so \" doesn't end the
            // quoted part.
            if (quoted && line[i] == '\\') {
                ++i;
            } else if (line[i] == '"') {
                quoted = !quoted;
            } else if (!quoted && line[i] == '#') {
                // The blanks between the value and the comment go next: "Osc1 Type = saw  # x"
                // ends up as "Osc1 Type = saw".
                line.resize(i);
                break;
            }
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // Blank lines that followed a dropped header would otherwise lead the result, where the
        // formatted text has none.
        if (line.empty() && out.empty()) continue;
        out += line + "\n";
    }
    return out;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failure the
// caller goes on with whatever the parser left in the record.
ProgramRecord parseOrFail(const std::string& text) {
    ProgramRecord program{};
    std::string error;
    EXPECT_TRUE(parseProgramText(text, program, error)) << error << "\nin:\n" << text;
    return program;
}

// Stricter than comparing fields: bytes behind the name's terminator and unused points count too,
// and 0.0f differs from -0.0f.
bool sameBytes(const ProgramRecord& a, const ProgramRecord& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the records' bits must match
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(FactoryTexts, AreThirtyTwoProgramsInCanonicalForm) {
    const auto texts = readFactoryTexts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kNumPrograms));
    std::set<std::string> names;
    for (const auto& [path, text] : texts) {
        SCOPED_TRACE(path.filename().string());
        ProgramRecord program{};
        ProgramNotes notes;
        std::string error;
        ASSERT_TRUE(parseProgramText(text, program, notes, error)) << error;
        // Text -> record -> text gives the committed text back, comments aside.
        EXPECT_EQ(formatProgramText(program, notes), withoutComments(text));
        // Every factory program tells its category, what it is and where it is played.
        EXPECT_FALSE(notes.category.empty());
        EXPECT_FALSE(notes.description.empty());
        // Note 0 is a real note, C-1, so 0 has to pass.
        EXPECT_GE(notes.lowNote, 0);
        // The set drops repeats, so its size falls below the number of texts as soon as two names
        // are equal.
        names.insert(program.name);
    }
    EXPECT_EQ(names.size(), texts.size()) << "two factory programs share a name";
}

TEST(ProgramText, EmptyTextIsTheInitialProgram) {
    const ProgramRecord program = parseOrFail("# nothing but a comment\n\n");
    EXPECT_TRUE(sameBytes(program, initialProgram()));

    const ProgramRecord init = initialProgram();
    EXPECT_EQ(init.tag, kCurrentTag);
    EXPECT_STREQ(init.name, "Init");
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(init.params[i], paramInfo(i).defaultValue) << i;
    // One value per row, the same for each route, in the order source, destination, start, end,
    // mid X, mid Y, mid multiplicity.
    const std::int32_t routeDefaults[kNumModRows] = {0, 0, 0, 127, 64, 64, 1};
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) EXPECT_EQ(init.modRows[r][c], routeDefaults[r]);
    }
    // One cycle over x 0 to 8192, with its peaks at 2047 and 6143. Both ends have y 0 and
    // multiplicity 3, which the parser also demands of a wavetable written in a text.
    const StoredPoint sine[5] = {
        {0, 0.0f, 3}, {2047, 1.0f, 1}, {4095, 0.0f, 3}, {6143, -1.0f, 1}, {8192, 0.0f, 3}};
    for (int t = 0; t < kNumWavetables; ++t) {
        ASSERT_EQ(init.pointCounts[t], 5);
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(init.points[t][j].x, sine[j].x);
            EXPECT_EQ(init.points[t][j].y, sine[j].y);
            EXPECT_EQ(init.points[t][j].multiplicity, sine[j].multiplicity);
        }
    }
}

TEST(ProgramText, OmittedPartsKeepTheInitialValues) {
    const ProgramRecord program = parseOrFail(
        "Name = \"Lone Saw\"\nOsc1 Type = saw\n[Wavetable 2]\n0 0 3\n4096 0.5 1\n8192 0 3\n");
    // Starts from the initial program and changes just what the text names, so the byte comparison
    // also catches a change to anything else.
    ProgramRecord expected = initialProgram();
    std::memset(expected.name, 0, sizeof expected.name);
    std::memcpy(expected.name, "Lone Saw", 8);
    // Position 8 is the saw entry, between sine at 7 and square at 9.
    expected.params[0] = encodeChoice(ChoiceList::A, 8);
    // The initial sine has five points and this table three. Without clearing, its last two would
    // stay behind the new ones and the bytes would differ.
    std::memset(expected.points[1], 0, sizeof expected.points[1]);
    expected.points[1][0] = {0, 0.0f, 3};
    expected.points[1][1] = {4096, 0.5f, 1};
    expected.points[1][2] = {8192, 0.0f, 3};
    expected.pointCounts[1] = 3;
    EXPECT_TRUE(sameBytes(program, expected));
}

TEST(ProgramText, EnumerationsStoreTheEncodedPositionOfTheirEntry) {
    struct Case {
        const char* line;
        // Index into the record's params.
        int index;
        float value;
    };
    // A choice is stored as (position + 0.5) / number of entries, the middle of its share of 0..1.
    // Square is entry 9 of 13, counted from 0, so it is stored as 9.5 / 13.
    const Case cases[] = {
        {"Osc1 Type = square", 0, 9.5f / 13.0f},
        {"Osc3 Type = gaussian noise", 2, 12.5f / 13.0f},
        {"Osc2 Type = wavetable 4", 1, 5.5f / 13.0f},
        {"Filter1 Type = 12dB lp", 3, 5.5f / 12.0f},
        {"Filter2 Type = 24dB lp", 4, 11.5f / 12.0f},
        {"Vol-EG Velocity-Map-Type = 0 - 127", 5, 0.5f},
        {"LFO2 Type = triangle", 9, 5.5f / 6.0f},
        {"Visible Wavetable = 3", 14, 2.5f / 4.0f},
        {"Interpolation Type = none, bandlimited", 15, 3.5f / 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ProgramRecord program = parseOrFail(c.line);
        // Exact comparison of floats is meant: the parser has to reach the same bits as the
        // division in the table.
        EXPECT_EQ(program.params[c.index], c.value);
        const ChoiceList list = listOf(c.index);
        // The way back: the stored value is decoded to a position and its entry must read like the
        // text after "= ". Adding 2 skips the equals sign and the space.
        EXPECT_EQ(listEntry(list, decodeChoice(list, program.params[c.index]).position),
                  std::string(c.line).substr(std::string(c.line).find('=') + 2));
    }
}

TEST(ProgramText, ContinuousValuesAreStoredExactly) {
    // Covers the ways to write a number: a plain fraction, a whole number, an exponent and a
    // leading plus sign. The values must equal the nearest float, with no rounding to steps.
    const ProgramRecord program =
        parseOrFail("OSC1 Volume = 0.42\nMaster Volume = 1\nFilter1 Cutoff = 0\nLFO1 Speed = 5e-1\n"
                    "OSC2 Pan = +0.25   # leaning left\n");
    EXPECT_EQ(program.params[16], 0.42f);
    EXPECT_EQ(program.params[51], 1.0f);
    EXPECT_EQ(program.params[28], 0.0f);
    EXPECT_EQ(program.params[47], 0.5f);
    EXPECT_EQ(program.params[20], 0.25f);
}

TEST(ProgramText, RoutesAndPointsLandInTheirRows) {
    // Numbers in the text start at 1 and indices at 0, so route 3 is column 2 and wavetable 4 is
    // index 3. The values sit on their limits where they can: mid X 1, mid Y 127, and points at 1
    // and 8191 right beside the end points.
    const ProgramRecord program = parseOrFail(
        "[Route 3]\nSource = Velocity\nDestination = Filter2 Resonance\nStart = 5\nEnd = 100\n"
        "Mid X = 1\nMid Y = 127\nMid Multiplicity = 0\n"
        "[Wavetable 4]\n0 0 3\n1 -1 2\n8191 1 1\n8192 0 3\n");
    const std::int32_t expected[kNumModRows] = {8, 8, 5, 100, 1, 127, 0};
    for (int r = 0; r < kNumModRows; ++r) {
        EXPECT_EQ(program.modRows[r][2], expected[r]) << "row " << r;
        // Route 1 isn't in the text, so its column must keep the initial values.
        EXPECT_EQ(program.modRows[r][0], initialProgram().modRows[r][0]) << "row " << r;
    }
    ASSERT_EQ(program.pointCounts[3], 4);
    EXPECT_EQ(program.points[3][1].x, 1);
    EXPECT_EQ(program.points[3][1].y, -1.0f);
    EXPECT_EQ(program.points[3][1].multiplicity, 2);
    // The initial table had its end point, x 8192, in this fifth entry; a table of four points
    // must not leave it there.
    EXPECT_EQ(program.points[3][4].x, 0) << "unused entries are cleared";
}

TEST(ProgramText, FormattedTextReadsBackAsTheSameRecord) {
    ProgramRecord program = initialProgram();
    std::memset(program.name, 0, sizeof program.name);
    // The name fills the longest allowed length and holds what needs care in a quoted text: a
    // quote, a #, a backslash and a byte outside ASCII. The space after \xE9 ends that escape,
    // which would otherwise take in any hex digits that followed.
    std::strcpy(program.name, "Q\"#\\ \xE9 23 chars long!!!");  // 23 characters
    // Values such as 1/19 have no finite decimal form, so the text must carry enough digits to
    // give the same float again.
    for (int i = 16; i < kNumParams; ++i) program.params[i] = 1.0f / static_cast<float>(i + 3);
    // Small enough to lose everything if the formatter printed a fixed handful of decimals.
    program.params[30] = 1e-7f;
    for (int i = 0; i < kNumEnumParams; ++i) {
        // The last entry of each list, where a position that is off by one would leave the list.
        program.params[i] = encodeChoice(listOf(i), listSize(listOf(i)) - 1);
    }
    for (int c = 0; c < kNumRoutes; ++c) {
        // Differs for each route and stays in range: mid X runs 1, 41, 81, 121 within 1..126, and
        // the multiplicity 0 to 3.
        const std::int32_t route[kNumModRows] = {c + 1, 8 - c, c, 127 - c, 1 + c * 40, 3 * c, c};
        for (int r = 0; r < kNumModRows; ++r) program.modRows[r][c] = route[r];
    }
    program.pointCounts[2] = kMaxPoints;
    for (int j = 0; j < kMaxPoints; ++j) {
        const bool end = j == 0 || j == kMaxPoints - 1;
        // The x values ascend in steps of 81 up to 98 * 81 = 7938, and the last point takes the
        // end position. Where j % 9 is 0 between the ends, y comes out as -0.0f, so the byte
        // comparison below also demands that the sign of a zero survives the text.
        program.points[2][j] = {j == kMaxPoints - 1 ? kPointXMax : j * 81,
                                end ? 0.0f : -0.123456789f * static_cast<float>(j % 9) / 8.0f,
                                end ? 3 : 1 + j % 3};
    }
    const std::string text = formatProgramText(program);
    const ProgramRecord back = parseOrFail(text);
    EXPECT_TRUE(sameBytes(back, program)) << text;
    // Formatting is stable as well: the record read back gives the same text again.
    EXPECT_EQ(formatProgramText(back), text);
}

TEST(ProgramText, CommentsQuotesAndLineEndings) {
    // Windows line endings, an indented line, and a # both inside quotes and after a value, all in
    // one text.
    const ProgramRecord program = parseOrFail(
        "# header\r\nName = \"Hash # Inside\"  # trailing\r\n\r\n  Osc1 Type = sine # pure\r\n");
    EXPECT_STREQ(program.name, "Hash # Inside");
    EXPECT_EQ(program.params[0], encodeChoice(ChoiceList::A, 7));

    // 23 characters, the longest name that is accepted; the refusals below have one with 24.
    const ProgramRecord longest = parseOrFail("Name = \"12345678901234567890123\"");
    EXPECT_STREQ(longest.name, "12345678901234567890123");
    // The parser sees a\"b\\c\x41 between the quotes. The escapes stand for a quote, a backslash
    // and the byte 0x41, which is A.
    const ProgramRecord escaped = parseOrFail("Name = \"a\\\"b\\\\c\\x41\"");
    EXPECT_STREQ(escaped.name, "a\"b\\cA");
}

TEST(ProgramText, NotesReadBackAndStayOutOfTheRecord) {
    const std::string text = "Name = \"Low\"\nCategory = Bass\n"
                             "Description = \"A \\\"deep\\\" one\"\nRange = Db-1..G9\n"
                             "OSC1 Pitch = 0.5\n";
    ProgramRecord program{};
    ProgramNotes notes;
    std::string error;
    ASSERT_TRUE(parseProgramText(text, program, notes, error)) << error;
    EXPECT_EQ(notes.category, "Bass");
    EXPECT_EQ(notes.description, "A \"deep\" one");
    // A note's number is (octave + 1) * 12 plus its step above C: Db-1 is 0 + 1 = 1, and G9 is 120
    // + 7 = 127, the highest note.
    EXPECT_EQ(notes.lowNote, 1);
    EXPECT_EQ(notes.highNote, 127);
    // The record is what the same text without the notes gives.
    const ProgramRecord plain = parseOrFail("Name = \"Low\"\nOSC1 Pitch = 0.5\n");
    EXPECT_TRUE(sameBytes(program, plain));
    // And the formatted text carries the notes back.
    const std::string formatted = formatProgramText(program, notes);
    ProgramRecord again{};
    ProgramNotes notesAgain;
    // Comparing the formatted texts covers the record and the notes together.
    ASSERT_TRUE(parseProgramText(formatted, again, notesAgain, error)) << error;
    EXPECT_EQ(formatProgramText(again, notesAgain), formatted);
    EXPECT_EQ(notesAgain.description, notes.description);
    EXPECT_EQ(notesAgain.highNote, 127);
    EXPECT_EQ(noteName(60), "C4");
    // 42 is 3 * 12 + 6. The black keys are written as flats, since a # would open a comment in the
    // text.
    EXPECT_EQ(noteName(42), "Gb2");
    EXPECT_EQ(noteName(0), "C-1");
}

TEST(ProgramText, RefusesBadInputWithTheLineAndTheReason) {
    std::string hundredAndOne = "[Wavetable 1]\n0 0 3\n";
    for (int j = 1; j < 100; ++j) hundredAndOne += std::to_string(j * 80) + " 0.5 1\n";
    hundredAndOne += "8192 0 3\n";  // the 101st point, on line 102

    struct Case {
        std::string text;
        // Counted from 1, with blank lines included.
        int line;
        // A part of the message, enough to tell which rule refused the text.
        const char* reason;
    };
    // A fault in a single line is reported on that line. A wavetable with wrong end points is
    // reported on its section heading, since a missing point has no line of its own. A range that
    // an oscillator can't follow is reported on the Range line, though the pitch comes later: G7
    // is note 103, and 103 + 24 = 127 is the highest note, while C8 would need 132.
    const Case cases[] = {
        {"Osc1 Typ = saw", 1, "unknown parameter name \"Osc1 Typ\""},
        {"\nOsc1 Type = sawtooth", 2, "unknown entry text \"sawtooth\" for \"Osc1 Type\""},
        {"Filter1 Type = -", 1, "unknown entry text \"-\""},
        {"Filter1 Type = 12db lp", 1, "unknown entry text"},
        {"OSC1 Volume = 1.5", 1, "outside 0..1"},
        {"OSC1 Volume = -0.1", 1, "outside 0..1"},
        {"OSC1 Volume = nan", 1, "outside 0..1"},
        {"OSC1 Volume = loud", 1, "is not a number"},
        {"OSC1 Volume = 0.5 0.6", 1, "is not a number"},
        {"Osc1 Type = saw\nOsc1 Type = sine", 2, "given twice"},
        {"Osc1 Type saw", 1, "expected \"name = value\""},
        {"Name = \"123456789012345678901234\"", 1, "longer than 23 characters"},
        {"Name = Bass", 1, "double quotes"},
        {"Name = \"a\"\nName = \"b\"", 2, "the name is given twice"},
        {"Name = \"\\q\"", 1, "unknown escape"},
        {"Name = \"\\x00\"", 1, "\\x00"},
        {"Category = Basses", 1, "unknown category \"Basses\""},
        {"Category = Bass\nCategory = Lead", 2, "\"Category\" is given twice"},
        {"Description = plain", 1, "the description must be written in double quotes"},
        {"Range = C2", 1, "a range is two notes"},
        {"Range = C5..C2", 1, "a range is two notes"},
        {"Range = H2..C5", 1, "a range is two notes"},
        {"Range = C2..Ab9", 1, "a range is two notes"},  // above note 127
        {"Range = C#2..C5", 1, "a range is two notes"},  // '#' opens a comment
        // Oscillator 2 plays +24 and stops following the keyboard at G7.
        {"Range = C2..C8\nOsc2 Type = sine\nOSC2 Pitch = 0.8368", 1,
         "the range reaches C8, but oscillator 2 (transposed 24) stops following the keyboard "
         "above G7"},
        {hundredAndOne, 102, "wavetable 1 has more than 100 points"},
        {"[Wavetable 1]\n0 0 3\n9000 0 1\n8192 0 3", 3, "x 9000 is outside 0..8192"},
        {"[Wavetable 1]\n-1 0 3\n8192 0 3", 2, "x -1 is outside 0..8192"},
        {"[Wavetable 1]\n0 0 3\n500 0 1\n500 0.5 1\n8192 0 3", 4, "x 500 does not ascend"},
        {"[Wavetable 1]\n0 0 3\n500 0 1\n400 0 1\n8192 0 3", 4, "x 400 does not ascend"},
        {"[Wavetable 1]\n0 0 3\n500 0 0\n8192 0 3", 3, "multiplicity 0 is outside 1..3"},
        {"[Wavetable 1]\n0 0 3\n500 0 4\n8192 0 3", 3, "multiplicity 4 is outside 1..3"},
        {"[Wavetable 1]\n0 0 3\n500 1.5 1\n8192 0 3", 3, "y 1.5 is outside -1..1"},
        {"[Wavetable 1]\n0 0 3\n500 x 1\n8192 0 3", 3, "a whole x, a number y"},
        {"[Wavetable 1]\n0 0\n8192 0 3", 2, "three numbers"},
        {"[Wavetable 1]\n0 0 3 3\n8192 0 3", 2, "three numbers"},
        {"Osc1 Type = saw\n[Wavetable 2]\n10 0 3\n8192 0 3", 2, "must begin with the end point"},
        {"[Wavetable 2]\n0 0 1\n8192 0 3", 1, "wavetable 2 must begin"},
        {"[Wavetable 2]\n0 0.5 3\n8192 0 3", 1, "wavetable 2 must begin"},
        {"[Wavetable 2]\n0 0 3\n4000 0.5 1\n[Route 1]", 1, "must end with the end point"},
        {"[Wavetable 2]\n0 0 3\n8192 0 2", 1, "must end with"},
        {"[Wavetable 2]\n0 0 3\n8192 0.1 3", 1, "must end with"},
        {"\n[Wavetable 3]\n", 2, "wavetable 3 must begin"},
        {"[Wavetable 1]\n0 0 3\n8192 0 3\nOsc1 Type = saw", 4, "three numbers"},
        {"[Route 5]", 1, "needs a number 1..4"},
        {"[Route]", 1, "needs a number 1..4"},
        {"[Wavetable 0]", 1, "needs a number 1..4"},
        {"[Envelope 1]", 1, "unknown section"},
        {"[Route 1", 1, "must end with ']'"},
        {"[Route 2]\n[Route 2]", 2, "appears twice (first on line 1)"},
        {"[Route 1]\nSource = LFO 3", 2, "unknown route source \"LFO 3\""},
        {"[Route 1]\nDestination = Pitch", 2, "unknown route destination \"Pitch\""},
        {"[Route 1]\nStart = 128", 2, "value 128 is outside 0..127"},
        {"[Route 1]\nEnd = -1", 2, "outside 0..127"},
        {"[Route 1]\nMid X = 0", 2, "outside 1..126"},
        {"[Route 1]\nMid X = 127", 2, "outside 1..126"},
        {"[Route 1]\nMid Multiplicity = 4", 2, "outside 0..3"},
        {"[Route 1]\nStart = 1.5", 2, "needs a whole number"},
        {"[Route 1]\nSpeed = 3", 2, "unknown route field \"Speed\""},
        {"[Route 1]\nStart = 1\nStart = 2", 3, "given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProgramRecord program{};
        std::string error;
        EXPECT_FALSE(parseProgramText(c.text, program, error));
        const std::string prefix = "line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The bank tool puts the file's path before this message and reports each failure as one
        // line, so the message must not contain a line break.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}
