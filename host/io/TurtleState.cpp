/*
 * Extracts plug-in programs from a Turtle state file, together with the preset, label and plug-in
 * each belongs to. serd parses the text and calls back for bases, prefixes and statements; the
 * callbacks share one Collected, which gathers statements with absolute URIs and the first error.
 * Once parsing has succeeded, readTurtleStates() indexes the statements and then joins them to the
 * program values, so a label may follow the program it names.
 */
#include "host/io/TurtleState.h"

#include <serd/serd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "host/io/VornaluxProgram.h"

namespace Host {

namespace {

constexpr std::string_view kStateUri = "http://lv2plug.in/ns/ext/state#state";
constexpr std::string_view kAppliesToUri = "http://lv2plug.in/ns/lv2core#appliesTo";
constexpr std::string_view kLabelUri = "http://www.w3.org/2000/01/rdf-schema#label";

enum class NodeKind { Uri, Blank, Literal };

// One parsed triple. objectKind is kept because the text alone cannot tell a literal from a URI;
// datatype stays empty when the file gives none.
struct Statement {
    std::string subject, predicate, object;
    NodeKind objectKind = NodeKind::Uri;
    std::string datatype;
};

// What the reader's callbacks fill in.
struct Collected {
    SerdEnv* env = nullptr;
    std::vector<Statement> statements;
    std::string error;  // the first fault serd or a callback met
};

std::string text(const SerdNode& node) {
    return node.buf == nullptr ? std::string()
                               : std::string(reinterpret_cast<const char*>(node.buf), node.n_bytes);
}

// A URI or CURIE made absolute by the file's base and prefixes; empty when it cannot be.
std::string absolute(const SerdEnv* env, const SerdNode* node) {
    // Expansion allocates a new node, so its text is copied out before the node is freed.
    SerdNode full = serd_env_expand_node(env, node);
    std::string uri = text(full);
    serd_node_free(&full);
    return uri;
}

// A subject or object: an absolute URI, "_:" and a blank node's name, or a literal's text.
bool nodeText(Collected& in, const SerdNode* node, std::string& out, NodeKind& kind) {
    switch (node->type) {
    case SERD_URI:
    case SERD_CURIE:
        kind = NodeKind::Uri;
        out = absolute(in.env, node);
        if (out.empty() && in.error.empty()) {
            in.error = node->type == SERD_CURIE ? "the prefix of " + text(*node) + " is not defined"
                                                : "cannot resolve the URI <" + text(*node) + ">";
        }
        return !out.empty();
    case SERD_BLANK:
        kind = NodeKind::Blank;
        out = "_:" + text(*node);
        return true;
    case SERD_LITERAL:
        kind = NodeKind::Literal;
        out = text(*node);
        return true;
    // No message is set here; readTurtleStates() then falls back on the text of serd's status.
    default:
        return false;
    }
}

// Later relative URIs resolve against the new base; statements already collected keep their
// expanded form.
SerdStatus onBase(void* handle, const SerdNode* uri) {
    return serd_env_set_base_uri(static_cast<Collected*>(handle)->env, uri);
}

SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri) {
    return serd_env_set_prefix(static_cast<Collected*>(handle)->env, name, uri);
}

// Names are expanded here rather than after parsing, because a prefix may be redefined later in
// the file. The language tag is dropped, so labels in different languages are not told apart.
SerdStatus onStatement(void* handle, SerdStatementFlags /*flags*/, const SerdNode* /*graph*/,
                       const SerdNode* subject, const SerdNode* predicate, const SerdNode* object,
                       const SerdNode* datatype, const SerdNode* /*lang*/) {
    auto& in = *static_cast<Collected*>(handle);
    Statement s;
    NodeKind kind = NodeKind::Uri;
    if (!nodeText(in, subject, s.subject, kind) || !nodeText(in, predicate, s.predicate, kind) ||
        !nodeText(in, object, s.object, s.objectKind)) {
        return SERD_ERR_BAD_SYNTAX;
    }
    if (datatype != nullptr && datatype->type != SERD_NOTHING) {
        NodeKind datatypeKind = NodeKind::Uri;
        if (!nodeText(in, datatype, s.datatype, datatypeKind)) return SERD_ERR_BAD_SYNTAX;
    }
    in.statements.push_back(std::move(s));
    return SERD_SUCCESS;
}

// Returns success even for a fault: the kept message is what makes readTurtleStates() refuse the
// file.
SerdStatus onError(void* handle, const SerdError* error) {
    auto& in = *static_cast<Collected*>(handle);
    if (!in.error.empty()) return SERD_SUCCESS;
    char message[512];
    va_list args;
    // vsnprintf() uses up the va_list it is given, so it gets a copy. A message over 511
    // characters is cut off.
    va_copy(args, *error->args);
    std::vsnprintf(message, sizeof message, error->fmt, args);
    va_end(args);
    std::string line = message;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    in.error = "line " + std::to_string(error->line) + ", column " + std::to_string(error->col) +
               ": " + line;
    return SERD_SUCCESS;
}

struct EnvFree {
    void operator()(SerdEnv* env) const { serd_env_free(env); }
};
struct ReaderFree {
    void operator()(SerdReader* reader) const { serd_reader_free(reader); }
};

// The file's own URI (file:///...), the base of its relative URIs.
std::string fileUri(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) full = path;
    // The path string is a temporary that lives until this statement ends, long enough because
    // serd builds its own node. The final true asks for characters a URI cannot hold to be
    // percent-escaped.
    SerdNode node = serd_node_new_file_uri(
        reinterpret_cast<const std::uint8_t*>(full.string().c_str()), nullptr, nullptr, true);
    std::string uri = text(node);
    serd_node_free(&node);
    return uri;
}

}  // namespace

TurtleStates readTurtleStates(std::string_view turtle, const std::string& path) {
    const std::string base = fileUri(path);
    SerdNode baseNode =
        serd_node_from_string(SERD_URI, reinterpret_cast<const std::uint8_t*>(base.c_str()));
    // Declared before the reader and so destroyed after it; the callbacks reach it through the
    // plain pointer in.env, which owns nothing.
    const std::unique_ptr<SerdEnv, EnvFree> env(serd_env_new(&baseNode));
    Collected in;
    in.env = env.get();
    const std::unique_ptr<SerdReader, ReaderFree> reader(
        serd_reader_new(SERD_TURTLE, &in, nullptr, onBase, onPrefix, onStatement, nullptr));
    serd_reader_set_error_sink(reader.get(), onError, &in);
    // The text is copied so that it ends with the terminator serd reads up to.
    const std::string terminated(turtle);
    const SerdStatus status = serd_reader_read_string(
        reader.get(), reinterpret_cast<const std::uint8_t*>(terminated.c_str()));
    // Either sign of trouble refuses the whole file: onError() may have kept a message although
    // the status is success.
    if (status != SERD_SUCCESS || !in.error.empty()) {
        throw TurtleError(in.error.empty() ? reinterpret_cast<const char*>(serd_strerror(status))
                                           : in.error);
    }

    // Each subject's first label and plug-in, and the subject each state node belongs to.
    std::unordered_map<std::string, std::string> labels, plugins, holders;
    TurtleStates found;
    for (const Statement& s : in.statements) {
        if (s.predicate == kAppliesToUri) {
            // try_emplace() leaves an existing entry alone, so the first value for a subject wins;
            // found.plugins still lists every distinct plug-in, in file order.
            plugins.try_emplace(s.subject, s.object);
            if (std::find(found.plugins.begin(), found.plugins.end(), s.object) ==
                found.plugins.end()) {
                found.plugins.push_back(s.object);
            }
        } else if (s.predicate == kLabelUri && s.objectKind == NodeKind::Literal) {
            labels.try_emplace(s.subject, s.object);
        } else if (s.predicate == kStateUri && s.objectKind != NodeKind::Literal) {
            // Keyed by the state node, not the preset: for a preset P whose state is _:b1, holders
            // maps _:b1 to P.
            holders.try_emplace(s.object, s.subject);
        }
    }
    const auto lookUp = [](const std::unordered_map<std::string, std::string>& map,
                           const std::string& key) {
        const auto it = map.find(key);
        return it == map.end() ? std::string() : it->second;
    };
    // A second pass, since labels, plug-ins and state links may come after the program statement
    // in the file.
    for (Statement& s : in.statements) {
        if (s.predicate != VornaluxProgram::kProgramUri) continue;
        StateProgram program;
        program.preset = lookUp(holders, s.subject);
        // A program attached directly to a subject that is no state node takes that subject as its
        // preset. Label and plug-in stay empty when the file names none.
        if (program.preset.empty()) program.preset = s.subject;
        program.label = lookUp(labels, program.preset);
        program.plugin = lookUp(plugins, program.preset);
        program.literal = s.objectKind == NodeKind::Literal;
        // Moving out of the statement is possible because the maps hold copies and each statement
        // is visited once.
        program.datatype = std::move(s.datatype);
        program.value = std::move(s.object);
        found.programs.push_back(std::move(program));
    }
    return found;
}

}  // namespace Host
