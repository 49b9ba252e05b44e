// Checks of the query opcodes: every text, pin, capability and chunk request with valid indices
// and with negative, just-past-the-end and huge ones, each into a guarded buffer.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/core/PluginInfo.h"
#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateGuard.h"
#include "host/validate/ValidateRig.h"

namespace Host {

namespace {

constexpr std::size_t kTextRoom = 256;  // room given to every text request
constexpr VstIntPtr kAnyCategory = -1;  // effGetProgramNameIndexed: no category filter
// The name sent is this many characters plus a terminator, 201 bytes in all.
constexpr std::size_t kLongNameLength = 200;
constexpr std::size_t kQuotedLength = 32;  // of a canDo text, in messages
constexpr int kCanDoYes = 1;
constexpr int kCanDoNo = -1;
// VST 2 numbers its categories upwards from kPlugCategUnknown, which is 0, so identityTexts can
// judge an answer by its range alone.
constexpr VstIntPtr kLargestCategory = kPlugCategGenerator;
// In VST 2, index 0 asks for the whole bank and 1 for the current program. The other values have
// no defined meaning and show how the plug-in copes with a stray index.
constexpr int kChunkIndices[] = {0, 1, -1, 2, std::numeric_limits<VstInt32>::max()};

// Pairs an opcode with its spelling, so that a fault message can name the request that caused it.
struct OpcodeName {
    VstInt32 opcode;
    const char* name;
};

// Builds the label for messages, for example "effGetParamName index -1".
std::string call(const char* opcode, VstInt32 index) {
    return std::string(opcode) + " index " + std::to_string(index);
}

// Asks for a text into a guarded buffer and records what went wrong.
std::string askText(Plugin& plugin, FaultList& faults, const char* name, VstInt32 opcode,
                    VstInt32 index, VstIntPtr value = 0) {
    // Each request gets a fresh buffer, so what an earlier answer left behind can't hide a missing
    // terminator or be counted as an overrun.
    GuardedBuffer buffer(kTextRoom);
    if (!shielded(faults, call(name, index),
                  [&] { plugin.dispatch(opcode, index, value, buffer.data()); })) {
        // An empty result can also mean that the plug-in gave an empty text. The fault list, not
        // the returned text, tells whether the request went wrong.
        return {};
    }
    // The overrun is tested first and the terminator only without one, so a single request adds at
    // most one of these two faults.
    if (const std::size_t over = buffer.overrun()) {
        faults.add(call(name, index) + " wrote " + std::to_string(over) + " bytes past a " +
                   std::to_string(kTextRoom) + "-byte buffer");
    } else if (!buffer.terminated()) {
        faults.add(call(name, index) + " left no terminator in " + std::to_string(kTextRoom) +
                   " bytes");
    }
    return buffer.text();
}

// With a count of 8, indices 0 to 7 are valid, while -1 and 8 are not. With a count of 0 every
// index is out of range.
bool outOfRange(VstInt32 index, VstInt32 count) { return index < 0 || index >= count; }

// Serves the three parameter text opcodes, which differ only in the number and name held by op.
// The texts themselves are not judged, only how they were written into the buffer. Like the other
// checks here it loads its own rig, so it doesn't start from the state another check left in its
// plug-in instance.
CheckOutcome parameterTexts(const ValidateTarget& target, const OpcodeName& op) {
    ValidateRig rig(target.path);
    FaultList faults;
    for (VstInt32 index : probeIndices(rig.effect().numParams)) {
        askText(rig.plugin(), faults, op.name, op.opcode, index);
    }
    return faults.outcome(std::to_string(rig.effect().numParams) + " parameters");
}

// Asks for the current program's name, then for names by index, and last sets an overlong name and
// reads it back. The overlong name comes at the end so that it can't disturb the earlier answers.
CheckOutcome programNames(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    const VstInt32 count = rig.effect().numPrograms;
    FaultList faults;
    askText(plugin, faults, "effGetProgramName", effGetProgramName, 0);
    int named = 0;
    for (VstInt32 index : probeIndices(count)) {
        GuardedBuffer buffer(kTextRoom);
        // Unlike askText, this loop needs the return value as well as the text: a nonzero answer
        // claims that the program exists.
        VstIntPtr answer = 0;
        if (!shielded(faults, call("effGetProgramNameIndexed", index), [&] {
                answer =
                    plugin.dispatch(effGetProgramNameIndexed, index, kAnyCategory, buffer.data());
            })) {
            continue;
        }
        if (const std::size_t over = buffer.overrun()) {
            faults.add(call("effGetProgramNameIndexed", index) + " wrote " + std::to_string(over) +
                       " bytes past a " + std::to_string(kTextRoom) + "-byte buffer");
        } else if (!buffer.terminated()) {
            faults.add(call("effGetProgramNameIndexed", index) + " left no terminator");
        }
        // Zero is the proper reply to a bad index. With 16 programs, answering 1 for index 16 is a
        // fault, while answering 0 is not.
        if (answer != 0 && outOfRange(index, count)) {
            faults.add(call("effGetProgramNameIndexed", index) + " answers " +
                       std::to_string(answer) + " for a program that does not exist");
        }
        // The condition adds 1 or 0, so a nonzero answer to a bad index doesn't raise the count in
        // the closing remark.
        named += answer != 0 && !outOfRange(index, count);
    }

    // A name longer than any program name field must be cut, not copied whole.
    const std::string longName(kLongNameLength, 'n');
    // dispatch gets a writable, terminated copy. The range copied from the string leaves out its
    // terminator, so that is added by hand.
    std::vector<char> nameText(longName.begin(), longName.end());
    nameText.push_back('\0');
    shielded(faults, "effSetProgramName with 200 characters",
             [&] { plugin.dispatch(effSetProgramName, 0, 0, nameText.data()); });
    // Reading the name back through the guarded buffer shows whether the long one left the plug-in
    // with a text that overruns or has no end.
    askText(plugin, faults, "effGetProgramName after a 200-character name", effGetProgramName, 0);
    return faults.outcome(std::to_string(named) + " of " + std::to_string(count) +
                          " programs named by index");
}

CheckOutcome identityTexts(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    FaultList faults;
    const OpcodeName opcodes[] = {{effGetEffectName, "effGetEffectName"},
                                  {effGetVendorString, "effGetVendorString"},
                                  {effGetProductString, "effGetProductString"}};
    for (const OpcodeName& op : opcodes) {
        askText(plugin, faults, op.name, op.opcode, 0);
    }
    // All three start at 0, which passes the range tests below, so a request that shielded stops
    // isn't reported a second time as a bad answer.
    VstIntPtr category = 0, tail = 0, version = 0;
    shielded(faults, "effGetPlugCategory", [&] { category = plugin.dispatch(effGetPlugCategory); });
    shielded(faults, "effGetTailSize", [&] { tail = plugin.dispatch(effGetTailSize); });
    shielded(faults, "effGetVstVersion", [&] { version = plugin.dispatch(effGetVstVersion); });
    // Category 0 passes: it is VST 2's value for a plug-in of unknown kind.
    if (category < 0 || category > kLargestCategory) {
        faults.add("effGetPlugCategory answers " + std::to_string(category) + ", not a category");
    }
    // Zero passes too, since a plug-in that doesn't handle the opcode answers 0.
    if (tail < 0) {
        faults.add("effGetTailSize answers a negative number of frames");
    }
    if (version < 0) {
        faults.add("effGetVstVersion answers a negative version");
    }
    return faults.outcome();
}

CheckOutcome pinProperties(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    FaultList faults;
    // Inputs and outputs differ only in opcode, name and pin count, so one table lets the same
    // loop judge both.
    const struct {
        VstInt32 opcode;
        const char* name;
        VstInt32 count;
    } sides[] = {{effGetInputProperties, "effGetInputProperties", rig.effect().numInputs},
                 {effGetOutputProperties, "effGetOutputProperties", rig.effect().numOutputs}};
    int given = 0;
    for (const auto& side : sides) {
        for (VstInt32 index : probeIndices(side.count)) {
            // Exactly one record of room: the host's record has no slack.
            GuardedBuffer buffer(sizeof(VstPinProperties));
            VstIntPtr answer = 0;
            if (!shielded(faults, call(side.name, index), [&] {
                    answer = plugin.dispatch(side.opcode, index, 0, buffer.data());
                })) {
                continue;
            }
            if (const std::size_t over = buffer.overrun()) {
                faults.add(call(side.name, index) + " wrote " + std::to_string(over) +
                           " bytes past the pin record");
            }
            // Answering 0 is allowed even for an existing pin: the plug-in just declines to
            // describe it. The record is then not read, because nothing says it was filled in.
            if (answer == 0) {
                continue;
            }
            if (outOfRange(index, side.count)) {
                faults.add(call(side.name, index) + " answers " + std::to_string(answer) +
                           " for a pin that does not exist");
                continue;
            }
            // Counted before the label is examined, so a pin with a bad label is still reported as
            // described.
            ++given;
            const auto* pin = static_cast<const VstPinProperties*>(buffer.data());
            // The search is bounded by the field. A string function would run on into the rest of
            // the record if the label had no terminator.
            if (!std::memchr(pin->label, 0, sizeof pin->label)) {
                faults.add(call(side.name, index) + " gives a label without terminator");
            }
        }
    }
    return faults.outcome(std::to_string(given) + " pins described");
}

// Sends the common capability texts and a few unusual ones, and judges only whether each answer is
// a legal value. Whether the plug-in really has the capability is not tested.
CheckOutcome canDoAnswers(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    std::vector<std::string> texts = commonCanDoTexts();
    texts.push_back("");
    texts.push_back("noSuchCapabilityAnywhere");
    // Twice kTextRoom makes 512 characters, to catch a plug-in that copies the question into a
    // small buffer of its own.
    texts.push_back(std::string(kTextRoom * 2, 'c'));
    FaultList faults;
    for (const std::string& text : texts) {
        std::vector<char> asked(text.begin(), text.end());
        asked.push_back('\0');
        VstIntPtr answer = 0;
        // Quoting at most 32 characters keeps the 512-character text from flooding the report.
        // Shorter texts appear whole.
        const std::string step = "effCanDo \"" + text.substr(0, kQuotedLength) + "\"";
        if (!shielded(faults, step,
                      [&] { answer = plugin.dispatch(effCanDo, 0, 0, asked.data()); })) {
            continue;
        }
        // In VST 2, 1 means yes, -1 means no and 0 means that the plug-in doesn't know, so 0 is no
        // fault even for a nonsense text.
        if (answer < kCanDoNo || answer > kCanDoYes) {
            faults.add("effCanDo \"" + text.substr(0, kQuotedLength) + "\" answers " +
                       std::to_string(answer) + " (not -1, 0 or 1)");
        }
    }
    return faults.outcome(std::to_string(texts.size()) + " texts");
}

// Requests each chunk twice with nothing in between and compares the bytes. A plug-in without the
// chunk flag passes at once, as it never promised any.
CheckOutcome chunkQueries(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    if (!plugin.hasFlag(effFlagsProgramChunks)) {
        return CheckOutcome::pass("no chunks: the plug-in's state is its parameters");
    }
    FaultList faults;
    for (int index : kChunkIndices) {
        const std::string what = index == 0   ? "bank chunk"
                                 : index == 1 ? "program chunk"
                                              : "chunk with index " + std::to_string(index);
        // Reset for every index, so a plug-in that reports a size without setting the pointer is
        // caught by the null test below.
        void* data = nullptr;
        VstIntPtr size = 0;
        if (!shielded(faults, "effGetChunk " + what,
                      [&] { size = plugin.dispatch(effGetChunk, index, 0, &data); })) {
            continue;
        }
        const bool standard = index == 0 || index == 1;
        // A null address is acceptable with size 0. A negative size, or a positive one without an
        // address, gives nothing that can be read, so the index ends here.
        if (size < 0 || (size > 0 && !data)) {
            faults.add(what + ": size " + std::to_string(size) + " at " +
                       (data ? "an address" : "a null address"));
            continue;
        }
        // Having nothing to give is a fault for the bank and the program chunk only. For a stray
        // index it is a sound refusal.
        if (size == 0) {
            if (standard) {
                faults.add(what + ": none handed out, though the flags promise chunks");
            }
            continue;
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The bytes are copied because the memory belongs to the plug-in, which may reuse it for
        // the second request. Comparing through the old pointer could then compare a buffer with
        // itself.
        const std::vector<unsigned char> first(bytes, bytes + size);
        void* again = nullptr;
        VstIntPtr size2 = 0;
        if (!shielded(faults, "effGetChunk " + what + ", again",
                      [&] { size2 = plugin.dispatch(effGetChunk, index, 0, &again); })) {
            continue;
        }
        const auto* bytes2 = static_cast<const unsigned char*>(again);
        // The order matters: std::equal takes its length from the first copy alone, so sizes and
        // address must be settled before bytes2 is read.
        if (size2 != size || !again || !std::equal(first.begin(), first.end(), bytes2)) {
            faults.add(what + ": asked twice in a row, the plug-in hands out different bytes");
        }
    }
    return faults.outcome();
}

// Works in three passes: read every parameter, send requests with bad indices, then read again to
// see whether any value moved.
CheckOutcome parameterAccess(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    AEffect& e = rig.effect();
    const VstInt32 count = e.numParams;
    FaultList faults;
    // Tested before the first call, because the passes below call both functions straight through
    // the record.
    if (count > 0 && (!e.getParameter || !e.setParameter)) {
        return CheckOutcome::fail("the record has parameters but no get/setParameter function");
    }
    std::vector<float> before;
    for (VstInt32 i = 0; i < count; ++i) {
        float v = 0.0f;
        shielded(faults, "getParameter " + std::to_string(i), [&] { v = e.getParameter(&e, i); });
        // isfinite is needed beside the range test, since a NaN compares false with both limits
        // and would slip through.
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f) {
            faults.add(parameterLabel(rig, i) + " reads " + formatNumber(v) + ", outside 0..1");
        }
        // One entry is added even when the read failed, so that position i always belongs to
        // parameter i.
        before.push_back(v);
    }
    const std::string number = "0.5";
    for (VstInt32 index : probeIndices(count)) {
        const std::string at = " " + std::to_string(index);
        shielded(faults, "effCanBeAutomated" + at,
                 [&] { plugin.dispatch(effCanBeAutomated, index); });
        // Valid indices stop here. Setting them would rightly change their values and spoil the
        // comparison at the end.
        if (!outOfRange(index, count)) {
            continue;
        }
        shielded(faults, "setParameter" + at, [&] { e.setParameter(&e, index, 0.5f); });
        shielded(faults, "getParameter" + at, [&] { (void)e.getParameter(&e, index); });
        // A new copy for each index, so a plug-in that writes into the text can't alter what the
        // next request sends.
        std::vector<char> text(number.begin(), number.end());
        text.push_back('\0');
        shielded(faults, "effString2Parameter" + at,
                 [&] { plugin.dispatch(effString2Parameter, index, 0, text.data()); });
    }
    for (VstInt32 i = 0; i < count; ++i) {
        // The comparison is exact, with no tolerance, because no valid parameter was set since the
        // first reading.
        if (e.getParameter(&e, i) != before[static_cast<std::size_t>(i)]) {
            faults.add("setting a parameter that does not exist changed " + parameterLabel(rig, i));
        }
    }
    return faults.outcome();
}

CheckOutcome programRange(const ValidateTarget& target) {
    ValidateRig rig(target.path);
    Plugin& plugin = rig.plugin();
    const VstInt32 count = rig.effect().numPrograms;
    // Without programs there is no valid current program to expect, so neither rule below could be
    // applied.
    if (count == 0) {
        return CheckOutcome::pass("no programs");
    }
    FaultList faults;
    for (VstInt32 index : probeIndices(count)) {
        const bool valid = !outOfRange(index, count);
        // The valid ones only at the ends: a full walk is the program-switch check's.
        if (valid && index != 0 && index != count - 1) {
            continue;
        }
        VstIntPtr now = 0;
        // Setting and reading back form one shielded step: if either goes wrong, now is not
        // judged.
        if (!shielded(faults, "effSetProgram " + std::to_string(index), [&] {
                plugin.setProgram(index);
                now = plugin.dispatch(effGetProgram);
            })) {
            continue;
        }
        if (valid && now != index) {
            faults.add("after effSetProgram " + std::to_string(index) + ", effGetProgram answers " +
                       std::to_string(now));
        }
        // A bad request may be ignored or clamped, but the current program must stay a real one.
        // With 16 programs, after a request for 16 an answer of 0 or 15 passes and 16 is a fault.
        if (!valid && outOfRange(static_cast<VstInt32>(now), count)) {
            faults.add("after effSetProgram " + std::to_string(index) +
                       " (out of range), effGetProgram answers " + std::to_string(now));
        }
    }
    return faults.outcome();
}

}  // namespace

// Appends to the list and leaves earlier entries alone. The entries only describe the checks; no
// plug-in is loaded until one is called with a target.
void addQueryChecks(std::vector<ValidateCheck>& checks) {
    const struct {
        const char* check;
        OpcodeName opcode;
    } texts[] = {{"query-parameter-names", {effGetParamName, "effGetParamName"}},
                 {"query-parameter-labels", {effGetParamLabel, "effGetParamLabel"}},
                 {"query-parameter-displays", {effGetParamDisplay, "effGetParamDisplay"}}};
    for (const auto& t : texts) {
        // op is captured by value because texts is gone once this function returns, while the
        // check runs later. The name inside it points to a string literal, which lasts.
        checks.push_back({t.check, [op = t.opcode](const ValidateTarget& target) {
                              return parameterTexts(target, op);
                          }});
    }
    checks.push_back({"query-program-names", programNames});
    checks.push_back({"query-identity", identityTexts});
    checks.push_back({"query-pins", pinProperties});
    checks.push_back({"query-can-do", canDoAnswers});
    checks.push_back({"query-chunks", chunkQueries});
    checks.push_back({"parameter-access", parameterAccess});
    checks.push_back({"program-range", programRange});
}

}  // namespace Host
