// materials/library_body.h: the body token every library kind records (a
// whole item for a collaborator that lacks it) and the embedding rule.
//
// Token form: the 8-byte header, a big-endian u16 length of the two padded
// names, the library name and the item name (counted, each padded with a
// zero byte to even), then the body in pieces of at most 32,000 bytes.
// Text form: `keyword "library" "item" size N`, then "  hex_data  " lines of
// 64 bytes each as "%2.2X". Every length read is bounded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct Session;
struct ScriptToken;
struct ScriptContext;
enum ScriptOp : int16_t;
enum ScriptItemKind : int16_t;

constexpr int32_t kLibraryBodySizeLimit = 1000000;
constexpr int32_t kLibraryBodyPiece = 32000;
constexpr int16_t kLibraryBodyNoMemoryMessage = 11;
// Token lengths are even: a body of odd size is followed by one zero byte,
// and the header's aux word says so with this bit. Read back, the body is
// its own size again.
constexpr uint16_t kLibraryBodyPadded = 1;

// What differs between the kinds' body tokens.
struct LibraryBodyKind {
    int16_t token;         // 165 paper, 166 gradation, 167 pattern, 169 nozzle, 170 portfolio
    const char* keyword;   // "paper_body", ...
    uint16_t flags;        // registration flags
    int16_t library_label; // describe descriptors
    int16_t item_label;
    // Puts a parsed library name (counted, in place) into its recorded form.
    void (*recorded_name)(uint8_t* name);
    // Execute: adds the body (its stored big-endian form, which the
    // callback may convert in place) to the named library.
    bool (*execute)(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body);
    // The kind's script handler, registered under `keyword` and `token`.
    uint8_t (*handler)(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t keyword_flag);
};

// A body token read back.
struct LibraryBody {
    uint8_t library[256] = {};
    uint8_t item[256] = {};
    int32_t name_at[2] = {}; // session positions of the stored names
    int32_t name_size[2] = {};
    std::vector<uint8_t> payload; // names length, names, body
    std::size_t body_at = 0;
    std::span<uint8_t> body() { return std::span<uint8_t>(payload).subspan(body_at); }
};

// Sizes of the pieces a body of `size` bytes is written in.
std::vector<int32_t> library_body_pieces(int32_t size);
// Writes the whole token into one session. `body_kind` says how the
// session stores the body's pieces: bytes as they are (a body already in
// its big-endian form), or 32-bit words in machine order. Read back, the
// body is always in its stored big-endian form.
bool put_library_body_token(Session* session, int16_t token, const uint8_t* library, const uint8_t* item,
                            std::span<const uint8_t> body, ScriptItemKind body_kind);
// Records the whole token into every recording session.
void record_library_body_token(int16_t token, const uint8_t* library, const uint8_t* item,
                               std::span<const uint8_t> body, ScriptItemKind body_kind);
// Reads the token after `header`; false for lengths that leave it.
bool read_library_body_token(Session* session, const ScriptToken& header, LibraryBody& body);
// Parses the text form after the keyword into a token in `session`.
bool parse_library_body_text(const LibraryBodyKind& kind, Session* session, const char** cursor);
// Prints the text form.
bool print_library_body_text(const LibraryBodyKind& kind, LibraryBody& body);
// The five script operations of a kind's body token.
uint8_t library_body_script_op(const LibraryBodyKind& kind, ScriptOp op, Session* session,
                               ScriptToken* header, ScriptContext context);

// True when a picture body (32-bit big-endian words: 0 height, 1 width,
// `head_words` words of head, then height x width pixels) has exactly the
// size its head gives, at most 1,000,000 bytes, counted in 64 bits.
bool library_body_size_matches(std::span<const uint8_t> body, int32_t head_words);
// Height and width of such a body (0 when too short).
void library_body_picture_size(std::span<const uint8_t> body, int32_t* height, int32_t* width);

// ---- Embedding for collaborators

enum class LibraryEmbedResult : uint8_t {
    NotNeeded, // no site lacks it: record only the choice
    Recorded,  // the body token went first: record the choice
    Cancelled, // the alert's second button: the kind undoes as its Part says
    Failed,    // no body could be made
};

struct LibraryEmbedKind {
    int16_t query_kind;       // 103 portfolio, 163 patterns, 162 nozzles
    int16_t body_token;       // 170, 167, 169
    int16_t note_alert;       // the estimate alert
    bool estimate_always;     // portfolio: always; others: when a previous name is known
    ScriptItemKind body_kind; // how make_body's bytes are recorded
    // Makes the item's body; false when it cannot.
    bool (*make_body)(const uint8_t* item, std::vector<uint8_t>& body);
};

// The embedding rule: asks the collaboration whether another site lacks
// the item; if so makes the body, shows the transfer estimate when it
// exceeds 20 ticks and records the body token.
LibraryEmbedResult embed_library_item(const LibraryEmbedKind& kind, const uint8_t* library,
                                      const uint8_t* item, bool previous_known);
