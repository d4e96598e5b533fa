// toolkit/qz_iostream.h: the toolkit's abstract stream and its text forms.
//
// TQZiostream moves raw bytes (Tell, Seek, Read, Get, PutBack, Write) and
// gives every typed value a text form: decimal numbers, words separated by
// blanks, double-quoted tokens with backslash escapes. Concrete streams supply
// the raw operations; TQZByteSwapStream replaces the typed ones by a binary
// big-endian form. The virtual operations keep their historical order.
//
// Failures never throw. Each operation leaves its outcome in State(): the end
// bit when it reached the end of the data, the fail bit when it failed. Raw
// operations of the concrete streams reset the state first, so it describes
// the last operation only. Not thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>

class TQZString;
class TQZiostream;

// State bits.
constexpr uint32_t kQZStreamEnd = 0x1;
constexpr uint32_t kQZStreamFail = 0x2;

// Open-mode bits. 0x20 asks a file stream to keep its file's own mode; 0x40
// asks it not to create a missing file.
constexpr uint32_t kQZStreamRead = 0x1;
constexpr uint32_t kQZStreamWrite = 0x2;
constexpr uint32_t kQZStreamKeepFileMode = 0x20;
constexpr uint32_t kQZStreamNoCreate = 0x40;

// Numbers handed to the fail operation (only the fail bit is kept).
constexpr int32_t kQZStreamNoDigit = 17001;      // a number was expected and no digit came
constexpr int32_t kQZStreamOutOfRange = 17002;   // position out of range, or no room
constexpr int32_t kQZStreamPastEnd = 17003;      // read past the end of a file
constexpr int32_t kQZStreamNotSupported = 17004; // not readable, not writable, no length
constexpr int32_t kQZStreamNoBuffer = 17005;     // a size given without a buffer

// The largest token ReadToken stores; its buffer needs one byte more.
constexpr std::size_t kQZTokenMaxChars = 256;

// A record that can reopen a stream at a remembered position; it lives on its
// own after the stream that made it is gone. The caller deletes it.
class TQZiostreamContext {
  public:
    virtual ~TQZiostreamContext() = default;
    // A new stream (the caller deletes it), or null when none can be made.
    virtual TQZiostream* OpenStream() = 0;
    // Changes one kept value; the selector says which (see the concrete record).
    virtual void SetValue(const void* a, const void* b, int32_t selector) = 0;
};

using QZStreamManipulator = TQZiostream& (*)(TQZiostream&);

class TQZiostream {
  public:
    TQZiostream();
    TQZiostream(const TQZiostream&) = delete;
    TQZiostream& operator=(const TQZiostream&) = delete;

    // Frees every attached block.
    virtual ~TQZiostream();

    virtual int32_t Tell() = 0;
    // whence 0 from the start, 1 from the current position, 2 back from the
    // end (offset is a non-negative distance before the end).
    virtual void Seek(int32_t offset, int32_t whence) = 0;
    // Up to n raw bytes; LastCount() says how many came.
    virtual void Read(void* buffer, int32_t n) = 0;
    // One byte (ch is untouched when none came: the end bit says so).
    virtual void Get(char& ch);
    // Steps back one byte and stores ch there.
    virtual void PutBack(char ch) = 0;
    virtual void Write(const void* buffer, int32_t n) = 0;
    // Calls the manipulator with this stream and returns its result.
    virtual TQZiostream& ApplyOutput(QZStreamManipulator manipulator);

    // Typed reads. The text forms skip blanks first. A failed signed-integer
    // read stores 0; failed unsigned and floating-point reads leave the target.
    virtual TQZiostream& ReadString(TQZString& value); // a token (ReadToken rules)
    virtual TQZiostream& ReadDouble(double& value);
    virtual TQZiostream& ReadFloat(float& value);
    virtual TQZiostream& ReadULong(uint32_t& value);
    virtual TQZiostream& ReadLong(int32_t& value);
    virtual TQZiostream& ReadUShort(uint16_t& value);
    virtual TQZiostream& ReadShort(int16_t& value);
    virtual TQZiostream& ReadUInt(uint32_t& value);
    virtual TQZiostream& ReadInt(int32_t& value);
    virtual TQZiostream& ReadBool(bool& value);
    virtual TQZiostream& ReadUChar(uint8_t& value);
    virtual TQZiostream& ReadChar(char& value);
    // A word into buffer (size bytes including the NUL); a longer word is cut
    // at size - 1 characters and the rest of it is skipped.
    virtual TQZiostream& ReadCString(char* buffer, std::size_t size);
    virtual TQZiostream& ReadUCString(uint8_t* buffer, std::size_t size);
    // Calls the manipulator with this stream and returns its result.
    virtual TQZiostream& ApplyInput(QZStreamManipulator manipulator);

    // Typed writes.
    virtual TQZiostream& WriteString(const TQZString& value); // a quoted token
    virtual TQZiostream& WriteDouble(double value);
    virtual TQZiostream& WriteFloat(float value);
    virtual TQZiostream& WriteULong(uint32_t value);
    virtual TQZiostream& WriteLong(int32_t value);
    virtual TQZiostream& WriteUShort(uint16_t value);
    virtual TQZiostream& WriteShort(int16_t value);
    virtual TQZiostream& WriteUInt(uint32_t value);
    virtual TQZiostream& WriteInt(int32_t value);
    virtual TQZiostream& WriteUChar(uint8_t value); // one raw byte
    virtual TQZiostream& WriteChar(char value);     // one raw byte
    // The bytes of a C string: no terminator, no quotes. Null writes nothing.
    virtual TQZiostream& WriteCString(const char* text);
    virtual TQZiostream& WriteUCString(const uint8_t* text);
    virtual TQZiostream& WriteSCString(const signed char* text);

    // A word or a double-quoted string (backslash makes the next character
    // literal) into buffer of size bytes. At most min(256, size - 1)
    // characters are stored; the buffer is always terminated when size > 0.
    virtual TQZiostream& ReadToken(char* buffer, std::size_t size);
    // text in double quotes with a backslash before every backslash and quote.
    virtual TQZiostream& WriteQuoted(const char* text);
    // A reopen record for this stream (the caller deletes it); null here.
    virtual TQZiostreamContext* CreateContext();

    uint32_t State() const { return state_; }
    bool AtEnd() const { return (state_ & kQZStreamEnd) != 0; }
    bool Failed() const { return (state_ & kQZStreamFail) != 0; }
    uint32_t OpenMode() const { return openMode_; }
    int32_t LastCount() const { return lastCount_; }

    // Set and return the old value.
    int32_t SetPrecision(int32_t precision);
    int32_t SetWidth(int32_t width);
    int32_t Precision() const { return precision_; }
    int32_t Width() const { return width_; }

    // Format word: no stream operation interprets it.
    uint32_t Flags() const { return format_; }
    // format = (format & ~mask) | bits; returns the new word.
    uint32_t SetFlags(uint32_t bits, uint32_t mask);
    uint32_t OrFlags(uint32_t bits);
    uint32_t ClearFlags(uint32_t bits);

    // Keeps a copy of size bytes under key (an older block under the key is
    // freed first). False when the copy cannot be allocated.
    bool AttachBuffer(uint32_t key, const void* data, uint32_t size);
    // The block kept under key, or null.
    void* FindBuffer(uint32_t key) const;

    // Length of the data by seeking to the end and back.
    int32_t Size();

    // Delimited line of at most n characters into buffer (n + 1 bytes). With
    // delimiter '\n', CR, LF, CRLF and LFCR all end a line. GetLineKeep puts
    // the delimiter back when the line ended on it; GetLineDrop consumes it.
    void GetLineKeep(char* buffer, int32_t n, char delimiter);
    void GetLineDrop(char* buffer, int32_t n, char delimiter);

  protected:
    // Records the fail bit; the error number is not kept.
    void Fail(int32_t error);
    void SetState(uint32_t state) { state_ = state; }
    void AddState(uint32_t bits) { state_ |= bits; }
    void SetOpenMode(uint32_t mode) { openMode_ = mode; }
    void SetLastCount(int32_t count) { lastCount_ = count; }
    bool IsBlank(char ch) const;

    // The text-form building blocks.
    char SkipBlanks();
    void ReadWord(char* buffer, std::size_t size);
    // False (and 17001) when no digit came.
    bool ParseSigned(int32_t& value);
    bool ParseUnsigned(uint32_t& value);
    bool ParseDouble(double& value);
    void FormatUnsigned(uint32_t value);
    void FormatSigned(int32_t value);
    void FormatDouble(double value);
    void WriteFloatRounded(double value);

  private:
    struct AttachedBlock {
        uint32_t key;
        void* block;
    };

    // Ends the token or number just read: a blank is consumed, anything else
    // goes back unless the data ended.
    void EndItem(char terminator);
    // Returns whether the line ended on the delimiter.
    bool GetLine(char* buffer, int32_t n, char delimiter);

    uint32_t format_ = 0;
    uint32_t state_ = 0;
    uint32_t openMode_ = 0;
    int32_t precision_ = 8;
    int32_t width_ = 12;
    int32_t lastCount_ = 0;
    const char* blanks_ = " \n\r\t";
    AttachedBlock* attached_ = nullptr; // toolkit heap, owned with its blocks
    uint32_t attachedCount_ = 0;
};

// Output manipulators: CR then LF; one NUL byte; format bits 1 or 2 under mask 3.
TQZiostream& endl(TQZiostream& stream);
TQZiostream& ends(TQZiostream& stream);
TQZiostream& stream_format_1(TQZiostream& stream);
TQZiostream& stream_format_2(TQZiostream& stream);
