// The modulation routes' vocabulary, shared by the engine, the editor and the bank tool: the
// source and destination codes and their texts, the range and initial value of each row of a
// route, and the scale of an amount.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/ProgramRecord.h"

// Source codes of a route (row ModRow::Source).
enum class ModSource : int {
    Off = 0,
    Lfo1 = 1,  // the voice's LFO 1
    Lfo2 = 2,
    MasterLfo1 = 3,  // the engine's Master LFO 1
    MasterLfo2 = 4,
    Eg1 = 5,  // the voice's EG 1
    Eg2 = 6,
    Note = 7,      // the route's response at the note number
    Velocity = 8,  // the route's response at the velocity
};
constexpr int kNumModSources = 9;

// Destination codes of a route (row ModRow::Destination).
enum class ModDestination : int {
    Off = 0,
    ToneVolume = 1,
    TonePan = 2,
    TonePitch = 3,
    TonePanStart = 4,
    Filter1Cutoff = 5,
    Filter2Cutoff = 6,
    Filter1Resonance = 7,
    Filter2Resonance = 8,
};
constexpr int kNumModDestinations = 9;

constexpr int code(ModSource s) { return static_cast<int>(s); }
constexpr int code(ModDestination d) { return static_cast<int>(d); }
constexpr int row(ModRow r) { return static_cast<int>(r); }

// The texts of the codes, as the editor's lists and the program text show them.
constexpr std::array<std::string_view, kNumModSources> kModSourceTexts{
    "off", "LFO 1", "LFO 2", "Master-LFO 1", "Master-LFO 2", "EG 1", "EG 2", "Note", "Velocity"};
constexpr std::array<std::string_view, kNumModDestinations> kModDestinationTexts{
    "off",
    "Tone Volume",
    "Tone Pan",
    "Tone Pitch",
    "Tone Pan Start",
    "Filter1 Cutoff",
    "Filter2 Cutoff",
    "Filter1 Resonance",
    "Filter2 Resonance"};

// Amounts (start, end, middle y) run 0..127; a route's value is amount / 127.
constexpr int kMaxAmount = 127;
// 1/127 in double precision: the scale of an amount and of a velocity.
constexpr double kOneOver127 = 0.007874015748031496;
// The float nearest 1/127: the scale of the amounts in a response table.
constexpr float kOneOver127f = 0.007874015718698502f;
// The middle point's x is a note or velocity strictly inside 0..127.
constexpr int kMinMidX = 1;
constexpr int kMaxMidX = 126;
// How many times the middle point enters the response spline; 0 leaves it out.
constexpr int kMaxMidMultiplicity = 3;

// Range and initial value of each row of a route, in the order of the rows.
struct RouteRowRange {
    std::int32_t low;
    std::int32_t high;
    std::int32_t initial;
};
constexpr std::array<RouteRowRange, kNumModRows> kRouteRows{{
    {0, kNumModSources - 1, code(ModSource::Off)},            // Source
    {0, kNumModDestinations - 1, code(ModDestination::Off)},  // Destination
    {0, kMaxAmount, 0},                                       // StartAmount
    {0, kMaxAmount, kMaxAmount},                              // EndAmount
    {kMinMidX, kMaxMidX, 64},                                 // MidX
    {0, kMaxAmount, 64},                                      // MidY
    {0, kMaxMidMultiplicity, 1},                              // MidMultiplicity
}};

constexpr const RouteRowRange& routeRow(ModRow r) {
    return kRouteRows[static_cast<std::size_t>(r)];
}
