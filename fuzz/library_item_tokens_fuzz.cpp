// fuzz/library_item_tokens_fuzz.cpp: the portfolio's and the nozzle
// library's script commands from a damaged or hostile script:
// "portfolio_change" (102), "portfolio_place" (103), "floater_body" (170),
// "nozzle_change" (162), "nozzle_body" (169), "check_out_nozzle" (301) and
// the extended "nozzle_scale_slider" (75). Every token is read by printing
// and describing (nothing read past it, a name or length that leaves it
// refused); the two body tokens and the slider are run, storing a body into
// a library of the private folder; their text lines are imported and
// printed back the same. A body is stored only when its head holds: a body
// of the wrong size, sides outside 1..8191, a nozzle of no whole grid of
// items or ranks outside 1..3, and a library name with a folder part, open
// and create nothing.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "materials/library_body.h"
#include "materials/library_file.h"
#include "materials/nozzle_library.h"
#include "materials/portfolio_library.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "toolkit/be_io.h"

namespace {

bool is_slider(const ScriptToken& header)
{
    return (header.id == 5 || header.id == 6) && (header.aux & 0xFF) == kExtNozzleScaleSlider;
}

ScriptHandler handler_of(const ScriptToken& header)
{
    if (is_slider(header))
        return nozzle_scale_slider_command;
    switch (header.id) {
    case kPortfolioChangeToken:
        return portfolio_change_command;
    case kPortfolioPlaceToken:
        return portfolio_place_command;
    case kFloaterBodyToken:
        return floater_body_command;
    case kNozzleChangeToken:
        return nozzle_change_command;
    case kNozzleBodyToken:
        return nozzle_body_command;
    case kCheckOutNozzleToken:
        return check_out_nozzle_script_command;
    default:
        return nullptr;
    }
}

bool ours(int16_t id)
{
    return id == 5 || id == 6 || id == kPortfolioChangeToken || id == kPortfolioPlaceToken ||
           id == kFloaterBodyToken || id == kNozzleChangeToken || id == kNozzleBodyToken ||
           id == kCheckOutNozzleToken;
}

// Run: only what needs no window, no picture and no player: the bodies and
// the slider.
bool runs(const ScriptToken& header)
{
    return header.id == kFloaterBodyToken || header.id == kNozzleBodyToken || is_slider(header);
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, ours,
        [op](Session* session, ScriptToken* header) {
            const ScriptHandler handler = handler_of(*header);
            if (handler == nullptr || (op == kScriptOpExecute && !runs(*header)))
                return session_skip_payload(session, *header);
            return handler(op, session, header, ScriptContext{}, 0) != 0;
        },
        false);
}

const char* const kKeywords[] = {"portfolio_change",   "portfolio_place", "floater_body",
                                 "nozzle_change",      "nozzle_body",     "check_out_nozzle",
                                 "nozzle_scale_slider"};

std::string imported(const std::string& text)
{
    return fuzz_imported_text(
        fuzz_lines_starting(text, {kKeywords[0], kKeywords[1], kKeywords[2], kKeywords[3], kKeywords[4],
                                   kKeywords[5], kKeywords[6], "  hex_data"}));
}

const FuzzTokenForms kForms{run_tokens, imported};

// The private folder, the default folder the libraries are made in (the
// target writes no input file there).
std::filesystem::path private_folder()
{
    return std::filesystem::path(fuzz_folder_path("library")).parent_path();
}

int library_files()
{
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(private_folder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

void remove_library_files()
{
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(private_folder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        std::filesystem::remove_all(it->path(), ec);
}

bool plain_name(const uint8_t* counted)
{
    const std::string name(reinterpret_cast<const char*>(counted + 1), counted[0]);
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A body is taken only as its head gives it; a head taken writes back the
// same words; a body refused makes no library.
void check_body(const ScriptToken& header, LibraryBody& read)
{
    const std::span<uint8_t> body = read.body();
    bool taken = false;
    size_t words = 0;
    if (header.id == kFloaterBodyToken) {
        PortfolioBodyHead head;
        taken = decode_portfolio_body_head(body.data(), body.size(), &head);
        if (taken) {
            uint8_t again[kPortfolioBodyHeadBytes];
            encode_portfolio_body_head(head, again);
            fuzz_check(int64_t(head.height) * head.width * 4 + kPortfolioBodyHeadBytes ==
                           int64_t(body.size()),
                       "a portfolio body taken is its head and its rows");
            words = 8;
            fuzz_check(std::equal(again, again + 4 * words, body.data()),
                       "a portfolio head writes back the same");
        }
    } else {
        NozzleBodyHead head;
        taken = decode_nozzle_body_head(body.data(), body.size(), &head);
        if (taken) {
            fuzz_check(head.ranks >= 1 && head.ranks <= 3, "a nozzle taken has 1 to 3 ranks");
            fuzz_check(head.item_width > 0 && head.item_height > 0 &&
                           head.columns == head.width / head.item_width &&
                           head.rows == head.height / head.item_height && head.columns > 0 && head.rows > 0,
                       "a nozzle taken is a whole grid of items");
            fuzz_check(int64_t(head.height) * head.width * 4 + kNozzleBodyHeadBytes == int64_t(body.size()),
                       "a nozzle body taken is its head and its rows");
            uint8_t again[kNozzleBodyHeadBytes];
            encode_nozzle_body_head(head, again);
            words = 11;
            fuzz_check(std::equal(again, again + 4 * words, body.data()),
                       "a nozzle head writes back the same");
        }
    }
    if (taken) {
        fuzz_check(load_be32(body.data()) >= 1 && load_be32(body.data()) <= uint32_t(kNozzleLibraryMaxSide) &&
                       load_be32(body.data() + 4) >= 1 &&
                       load_be32(body.data() + 4) <= uint32_t(kNozzleLibraryMaxSide),
                   "a body taken has sides of 1 to 8191");
    }
    const int before = library_files();
    const bool stored =
        header.id == kFloaterBodyToken
            ? load_portfolio_item_from_library(false, read.library, 0, 0, read.item, body.data(), body.size())
            : load_nozzle_from_library(false, read.library, 0, 0, read.item, body.data(), body.size());
    fuzz_check(!stored || taken, "only a body that holds is stored");
    if (!taken || !plain_name(read.library))
        fuzz_check(library_files() == before,
                   "a body refused or a library name with a folder part makes no file");
}

void check_bodies(const std::string& tokens)
{
    (void)fuzz_each_token(
        tokens, [](int16_t id) { return id == kFloaterBodyToken || id == kNozzleBodyToken; },
        [](Session* session, ScriptToken* header) {
            LibraryBody read;
            if (!read_library_body_token(session, *header, read))
                return false;
            check_body(*header, read);
            return true;
        },
        false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    fuzz_start_document_reading();
    const std::string tokens =
        fuzz_command_tokens(kForms, data, size, "a printed library token imports as what prints the same");
    (void)run_tokens(tokens, kScriptOpExecute);
    remove_library_files();
    check_bodies(tokens);
    remove_library_files();
    return 0;
}
