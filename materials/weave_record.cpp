// materials/weave_record.cpp: the weave record, its 'WEAV' form, the
// compilation of its texts and the drawdown (weave_record.h).
#include "materials/weave_record.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "materials/weave_pattern.h"
#include "materials/weave_record_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "toolkit/be_io.h"

namespace {

// Creates, loads, saves and compiles weave records, and keeps the current one. A stored weave is
// read into a plain field struct, checked, and copied into a record; saving takes the same way
// back. Only the source data is stored, so each new or loaded record is compiled: its pattern
// texts become index sequences, the colour sequences become colours, and the tie-up joins warp and
// weft into a bitmap, the drawdown. Compiling uses the pattern language's global state, and a
// change to a record shows in its derived data only after the matching rebuild call.
constexpr OktResType kWeaveResType = OktFourCC("WEAV");
constexpr int16_t kUntitledEntry = 6; // string list 1: the default weave's name
constexpr uint32_t kDefaultTieupMask = 11;
constexpr int16_t kDefaultTieupShift = 1;

// The colour table of the default weave, by alphabet position 1 to 11.
constexpr uint32_t kDefaultColors[] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
    0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF,
};

// Owned here: replacing it frees the old record, and pointers got earlier from current_weave()
// then dangle.
WeaveRecord* g_current_weave = nullptr;

// The fields of a 'WEAV' resource, in their stored order. Texts and the
// alphabet travel as fixed slots; the record's strings are converted around
// this by the callers below.
struct WeaveFields {
    int16_t fiber_type = 0, kept_value = 0;
    int16_t warp_width = 0, warp_gap = 0, weft_height = 0, weft_gap = 0;
    uint8_t texts[4][kWeaveTextSlot] = {}; // warp, warp colour, weft, weft colour
    int16_t shafts = 0, treadles = 0;
    uint8_t tieup[kWeaveTieupSide * kWeaveTieupSide] = {};
    uint32_t background = 0;
    uint8_t alphabet[kWeaveAlphabetSize] = {};
    uint32_t color_table[kWeaveColorCount] = {};
};

// One routine serves reading and writing, so the two can't drift apart. The order of the calls is
// the stored format; swapping two fields of equal size would still pass the size check below but
// misread existing resources.
template <class Io> constexpr void transfer(Io& io, WeaveFields& f)
{
    io.i16(f.fiber_type);
    io.i16(f.kept_value);
    io.i16(f.warp_width);
    io.i16(f.warp_gap);
    io.i16(f.weft_height);
    io.i16(f.weft_gap);
    for (auto& text : f.texts)
        io.bytes(text);
    io.i16(f.shafts);
    io.i16(f.treadles);
    io.bytes(f.tieup);
    io.u32(f.background);
    io.bytes(f.alphabet);
    for (uint32_t& color : f.color_table)
        io.u32(color);
}

static_assert(wire_size<WeaveFields>() == kWeaveResourceSize, "the 'WEAV' resource is 6,420 bytes");

// The text of a slot, up to its 0 and at most `limit` characters.
std::string slot_text(const uint8_t* slot, size_t limit)
{
    // strnlen keeps the read inside a slot that has no 0 in it.
    const char* text = reinterpret_cast<const char*>(slot);
    return std::string(text, strnlen(text, limit));
}

void put_slot_text(uint8_t* slot, const std::string& text, size_t slot_size)
{
    // Text that is too long is cut to leave room for one 0, and the rest of the slot is cleared so
    // that equal records give equal bytes.
    const size_t n = std::min(text.size(), slot_size - 1);
    std::memcpy(slot, text.data(), n);
    std::memset(slot + n, 0, slot_size - n);
}

// The texts of the record in their stored order.
template <class Record> auto& stored_text(Record& w, int i)
{
    // Being a template, it gives a const string for a const record and a writable one otherwise,
    // so loading and saving share this order. The index must be 0 to 3.
    decltype(&w.warp.pattern) texts[] = {&w.warp.pattern, &w.warp.color_pattern, &w.weft.pattern,
                                         &w.weft.color_pattern};
    return *texts[i];
}

bool plausible(const WeaveFields& f)
{
    const auto threads_ok = [](int16_t n) { return n >= 1 && n <= kWeaveMaxThreads; };
    // A gap may be negative as long as thread and gap together take at least 1: 5 and -4 pass, 5
    // and -5 do not.
    return threads_ok(f.shafts) && threads_ok(f.treadles) && int32_t(f.warp_width) + f.warp_gap >= 1 &&
           int32_t(f.weft_height) + f.weft_gap >= 1;
}

// Evaluates one pattern text over `alphabet` into alphabet positions. A text
// that does not evaluate gives an empty sequence; false only when memory is
// short.
bool compile_text(const std::string& text, const char* alphabet, std::unique_ptr<uint8_t[]>& sequence,
                  int16_t& length)
{
    // The language is shared, so each text starts from a reset and sets its own alphabet before it
    // is evaluated.
    pat_reset();
    pat_set_alphabet(alphabet);
    char* result = getpat(text.c_str());
    sequence.reset();
    length = 0;
    if (result == nullptr)
        return true;
    // Measured while the result is still text; after the conversion a position of 0 would end the
    // string early.
    const size_t n = std::strlen(result);
    pat_to_positions(reinterpret_cast<uint8_t*>(result), int32_t(n));
    // At least one byte is requested, so a null pointer here means failed memory and not an empty
    // result.
    sequence.reset(new (std::nothrow) uint8_t[std::max<size_t>(n, 1)]);
    if (sequence != nullptr) {
        std::memcpy(sequence.get(), result, n);
        length = int16_t(n);
    }
    OktDisposePtr(result);
    return sequence != nullptr;
}

// Without memory for the colours the threads have none (length 0), so that
// nothing reads the missing array.
bool lookup_colors(const WeaveRecord& w, WeaveThreads& threads)
{
    const int n = threads.color_length;
    threads.colors.reset(new (std::nothrow) uint32_t[std::max(n, 1)]);
    if (threads.colors == nullptr) {
        // The length is not restored by a later colour refresh, which then finds 0 entries; it
        // takes a recompile to bring the colours back.
        threads.color_length = 0;
        return false;
    }
    for (int i = 0; i < n; ++i)
        threads.colors[i] = w.color_table[threads.color_sequence[i]];
    return true;
}

bool compile_threads(WeaveRecord& w, WeaveThreads& threads)
{
    // Thread texts use the fixed thread alphabet, while colour texts use the record's own, so a
    // changed colour alphabet calls for a recompile.
    if (!compile_text(threads.pattern, kWeaveThreadAlphabet, threads.sequence, threads.length) ||
        !compile_text(threads.color_pattern, w.color_alphabet, threads.color_sequence, threads.color_length))
        return false;
    // The drawdown is sized by count and repeats the sequence when count exceeds length; compiling
    // sets the two equal again.
    threads.count = threads.length;
    return lookup_colors(w, threads);
}

} // namespace

WeaveRecord* new_weave()
{
    auto* w = new (std::nothrow) WeaveRecord;
    if (w == nullptr)
        return nullptr;
    OktGetIndString(w->name, 1, kUntitledEntry);
    // The name is a length byte followed by its characters, and the length is held to 63.
    w->name[0] = std::min<uint8_t>(w->name[0], 63);
    w->warp.pattern = kWeaveDefaultThreadPattern;
    w->weft.pattern = kWeaveDefaultThreadPattern;
    w->warp.color_pattern = kWeaveDefaultWarpColorPattern;
    w->weft.color_pattern = kWeaveDefaultWeftColorPattern;
    std::strcpy(w->color_alphabet, kWeaveDefaultColorAlphabet);
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), w->color_table);
    tieup_from_mask(*w, kDefaultTieupMask, kDefaultTieupShift);
    // Comes last because it reads the patterns, alphabet, colours and tie-up set above.
    if (!recompile_weave(*w)) {
        free_weave(w);
        return nullptr;
    }
    return w;
}

void free_weave(WeaveRecord* weave)
{
    delete weave;
}

WeaveRecord* current_weave()
{
    return g_current_weave;
}

void set_current_weave(WeaveRecord* weave)
{
    // Without this test, setting the current weave again would free it and keep a dangling
    // pointer. Passing null frees the current one and leaves none.
    if (weave == g_current_weave)
        return;
    free_weave(g_current_weave);
    g_current_weave = weave;
}

WeaveRecord* weave_from_resource(std::span<const uint8_t> data, const uint8_t* name)
{
    // Shorter data is refused; bytes beyond kWeaveResourceSize are ignored.
    if (data.size() < kWeaveResourceSize)
        return nullptr;
    WeaveFields f;
    BeReader in(data.first(kWeaveResourceSize));
    transfer(in, f);
    // Checked before the record is allocated, so a refusal here has nothing to free.
    if (!in.ok() || !plausible(f))
        return nullptr;
    auto* w = new (std::nothrow) WeaveRecord;
    if (w == nullptr)
        return nullptr;
    if (name != nullptr) {
        const uint8_t n = std::min<uint8_t>(name[0], 63);
        w->name[0] = n;
        std::memcpy(w->name + 1, name + 1, n);
    }
    w->fiber_type = f.fiber_type;
    w->kept_value = f.kept_value;
    w->warp_width = f.warp_width;
    w->warp_gap = f.warp_gap;
    w->weft_height = f.weft_height;
    w->weft_gap = f.weft_gap;
    for (int i = 0; i < 4; ++i)
        stored_text(*w, i) = slot_text(f.texts[i], kWeaveTextSlot - 1);
    w->shafts = f.shafts;
    w->treadles = f.treadles;
    std::memcpy(w->tieup, f.tieup, sizeof w->tieup);
    w->background = f.background;
    // Limited to one less than the alphabet's size, so the copy with its closing 0 takes at most
    // kWeaveAlphabetSize bytes.
    const std::string alphabet = slot_text(f.alphabet, kWeaveAlphabetSize - 1);
    std::memcpy(w->color_alphabet, alphabet.c_str(), alphabet.size() + 1);
    std::copy(std::begin(f.color_table), std::end(f.color_table), w->color_table);
    if (!recompile_weave(*w)) {
        free_weave(w);
        return nullptr;
    }
    w->modified = 0;
    return w;
}

// The name is not among the fields, so a caller that wants to keep it must store it separately;
// loading takes it as an argument.
void weave_to_resource(const WeaveRecord& weave, std::span<uint8_t, kWeaveResourceSize> out)
{
    WeaveFields f;
    const WeaveRecord& w = weave;
    f.fiber_type = w.fiber_type;
    f.kept_value = w.kept_value;
    f.warp_width = w.warp_width;
    f.warp_gap = w.warp_gap;
    f.weft_height = w.weft_height;
    f.weft_gap = w.weft_gap;
    for (int i = 0; i < 4; ++i)
        put_slot_text(f.texts[i], stored_text(w, i), kWeaveTextSlot);
    f.shafts = w.shafts;
    f.treadles = w.treadles;
    std::memcpy(f.tieup, w.tieup, sizeof f.tieup);
    f.background = w.background;
    put_slot_text(f.alphabet, std::string(w.color_alphabet, strnlen(w.color_alphabet, kWeaveAlphabetSize)),
                  kWeaveAlphabetSize);
    std::copy(std::begin(w.color_table), std::end(w.color_table), f.color_table);
    BeWriter writer(out);
    transfer(writer, f);
}

WeaveRecord* read_weave(int16_t library_ref, const uint8_t* name)
{
    if (name == nullptr)
        return nullptr;
    // The current resource file is changed for the lookup and set back before the return, whether
    // or not a weave was found.
    const int16_t saved = OktCurResFile();
    OktUseResFile(library_ref);
    OktHandle resource = OktGet1NamedResource(kWeaveResType, name);
    WeaveRecord* weave = nullptr;
    if (resource != nullptr && *resource != nullptr) {
        const int32_t size = OktGetHandleSize(resource);
        // A size of 0 or below must not reach the cast, where a negative one would turn into a
        // huge length.
        if (size > 0)
            weave = weave_from_resource(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*resource), size_t(size)), name);
    }
    // The record holds copies of the data, so the resource can go once the weave is built, and it
    // is released after a failed load as well.
    if (resource != nullptr)
        OktReleaseResource(resource);
    OktUseResFile(saved);
    return weave;
}

bool recompile_weave(WeaveRecord& weave)
{
    // On failure the old drawdown is dropped, as it may no longer match the sequences. A failure
    // in the warp leaves the weft uncompiled.
    if (!compile_threads(weave, weave.warp) || !compile_threads(weave, weave.weft)) {
        weave.drawdown.reset();
        return false;
    }
    return build_drawdown(weave);
}

// Enough after a change to color_table alone, since the colour sequences stay valid. When memory
// is short, the threads concerned end up with no colours.
void refresh_weave_colors(WeaveRecord& weave)
{
    for (WeaveThreads* threads : {&weave.warp, &weave.weft})
        (void)lookup_colors(weave, *threads);
}

void tieup_from_mask(WeaveRecord& weave, uint32_t mask, int16_t shift)
{
    const int n = std::clamp<int>(weave.shafts, 1, kWeaveMaxThreads);
    // Brings a negative shift into 0 to n - 1: with n = 4, a shift of -1 becomes (-1 + 4) % 4 = 3.
    const int s = ((shift % n) + n) % n;
    // Row i is a treadle and column j a shaft, as the drawdown reads them. With 4 shafts, mask 11
    // (bits 0, 1 and 3) and shift 1, row 0 has shafts 0, 1, 3, row 1 has 0, 1, 2 and row 2 has 1,
    // 2, 3. Cells outside the n by n square keep their values.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            weave.tieup[i][j] = uint8_t((mask >> j) & 1);
        uint32_t rotated = 0;
        for (int k = 0; k < 32; ++k)
            if ((mask >> k) & 1)
                rotated |= 1u << ((k + s) % n);
        mask = rotated;
    }
}

bool build_drawdown(WeaveRecord& weave)
{
    const int32_t rows = std::max<int16_t>(weave.weft.count, 0);
    const int32_t columns = std::max<int16_t>(weave.warp.count, 0);
    // Rows are padded to whole 32-bit words: 40 columns take (40 + 31) / 32 = 2 words, or 8 bytes.
    const size_t words = size_t(columns + 31) / 32;
    // The buffer is kept while the size stays the same. New memory needs no clearing, because each
    // row is written in full below, padding included.
    if (weave.drawdown == nullptr || weave.drawdown_rows != rows || weave.drawdown_columns != columns) {
        weave.drawdown.reset();
        weave.drawdown_rows = int16_t(rows);
        weave.drawdown_columns = int16_t(columns);
        weave.words_per_row = int16_t(words);
        weave.drawdown.reset(new (std::nothrow) uint32_t[std::max<size_t>(size_t(rows) * words, 1)]);
        if (weave.drawdown == nullptr)
            return false;
    }
    const size_t row_bytes = words * 4;
    const int treadles = std::clamp<int>(weave.treadles, 0, kWeaveMaxThreads);
    const int shafts = std::clamp<int>(weave.shafts, 0, kWeaveMaxThreads);
    // One finished row for each treadle, so a drawdown row costs a copy and not a walk over the
    // columns. The array must start at zero, as the loop below sets bits and clears none.
    std::unique_ptr<uint8_t[]> masks(new (std::nothrow) uint8_t[std::max<size_t>(row_bytes * treadles, 1)]());
    if (masks == nullptr) {
        weave.drawdown.reset();
        return false;
    }
    // A warp symbol past the shafts (or ".") is on no shaft, so no treadle
    // raises it.
    const WeaveThreads& warp = weave.warp;
    for (int t = 0; t < treadles; ++t) {
        uint8_t* mask = masks.get() + row_bytes * t;
        for (int32_t j = 0, k = 0; warp.length > 0 && j < columns;
             ++j, k = k + 1 == warp.length ? 0 : k + 1) {
            // k runs through the sequence and wraps: with length 4, columns 0, 4 and 8 share
            // symbol 0. For the sequence 0 1 2 3 and a tie-up row 1 1 0 1, the mask gets columns
            // 0, 1 and 3.
            const uint8_t shaft = warp.sequence[k];
            // The shaft is compared with the limit first, as it is then used as an index into the
            // tie-up.
            if (shaft < shafts && weave.tieup[t][shaft] != 0)
                set_bit(mask, j);
        }
    }
    // A weft symbol past the treadles (or ".") presses none: an empty row.
    const WeaveThreads& weft = weave.weft;
    auto* out = reinterpret_cast<uint8_t*>(weave.drawdown.get());
    for (int32_t r = 0, k = 0; r < rows; ++r, k = k + 1 == weft.length ? 0 : k + 1) {
        uint8_t* row = out + row_bytes * size_t(r);
        // An empty weft sequence has no symbol to read; 0xFF takes its place as a treadle number
        // past the last.
        const uint8_t treadle = weft.length > 0 ? weft.sequence[k] : 0xFF;
        if (treadle < treadles)
            std::memcpy(row, masks.get() + row_bytes * treadle, row_bytes);
        else
            std::memset(row, 0, row_bytes);
    }
    return true;
}
