// fuzz/fuzz_documents.h: what the targets over document and picture files
// share (the library lumarti_fuzz_documents, with the program's core): the
// start-up a reader needs, a file of the default folder opened as the file
// routing opens it, and the canvas read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_files.h"

struct DocumentRecord;
enum ScriptOp : int16_t;

// Alerts silent, the swap folder at $TMPDIR (or /tmp) and the tile cache
// started: once for the whole run, however often it is called.
void fuzz_start_document_reading();

// The file `name` (counted, in the default folder) opened read-only, with
// the file place (OktFileSpec) a reader is given; closed when this object goes.
class FuzzOpenedFile {
  public:
    explicit FuzzOpenedFile(const uint8_t* name);
    ~FuzzOpenedFile();
    FuzzOpenedFile(const FuzzOpenedFile&) = delete;
    FuzzOpenedFile& operator=(const FuzzOpenedFile&) = delete;

    bool Opened() const { return opened_; }
    int16_t Ref() const { return ref_; }
    // The place the file was opened by; a target may rename it
    // before giving it to a reader.
    OktFileSpec* Spec() { return &spec_; }

  private:
    OktFileSpec spec_;
    int16_t ref_ = 0;
    bool opened_ = false;
};

// A reader and a probe with the signatures the file routing calls.
using FuzzDocumentReader = DocumentRecord* (*)(int16_t ref_num, const OktFileSpec* spec,
                                               bool revert_into_front, bool placing);
using FuzzDocumentProbe = bool (*)(int16_t ref_num, int16_t* height, int16_t* width);

// `read` over the file `name`; nullptr when the file does not open or the
// reader refuses it.
DocumentRecord* fuzz_read_document(FuzzDocumentReader read, const uint8_t* name, bool revert_into_front,
                                   bool placing);
// `probe` over the file `name`; false when the file does not open or the
// probe finds no size.
bool fuzz_probe_document(FuzzDocumentProbe probe, const uint8_t* name, int16_t* height, int16_t* width);

// The command tokens run by `execute` (kScriptOpExecute) on a fresh
// `rows` x `columns` picture of 0x00336699 made the front document, the undo
// pool ready for the steps they open: none may be left to redo; `check` then
// looks at what the tokens set. The picture is released and the front
// document cleared.
void fuzz_execute_on_front_picture(int16_t rows, int16_t columns, const std::string& tokens,
                                   bool (*execute)(const std::string& tokens, ScriptOp op), void (*check)());

// The canvas's pixels, row after row, every row read checked; with
// `colours_only` the top byte of each is cleared.
std::vector<uint32_t> fuzz_canvas_pixels(DocumentRecord* document, bool colours_only);

// A block library file made of an input: its bytes padded with zeros to a
// whole number of blocks, at least one and at most `max_blocks` (bytes
// beyond them are left out), as a library on disk always is.
std::vector<uint8_t> fuzz_library_blocks(const uint8_t* data, size_t size, size_t max_blocks);
