// Names cross the layer in the system set and reach the file system in UTF-8.
#include "platform/okt_files_internal.h"

#include <cerrno>

#include "platform/plat_codepage.h"

namespace okt_files_internal {
namespace {

constexpr char32_t kNoCharacter = 0xFFFD;

void append_utf8(std::string* out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// One UTF-8 sequence at text[*i]; kNoCharacter for a malformed one (one byte consumed).
char32_t next_utf8(const std::string& text, size_t* i)
{
    const uint8_t lead = uint8_t(text[*i]);
    ++*i;
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead >= 0xF8)
        return kNoCharacter;
    char32_t c = lead & (0x3F >> more);
    size_t j = *i;
    for (; more > 0; --more, ++j) {
        if (j >= text.size() || (uint8_t(text[j]) & 0xC0) != 0x80)
            return kNoCharacter;
        c = (c << 6) | (uint8_t(text[j]) & 0x3F);
    }
    *i = j;
    return c;
}

// The system-set byte of a code point, or 0 when it has none.
uint8_t system_byte_of(char32_t c)
{
    if (c >= 0x20 && c < 0x80)
        return uint8_t(c);
    if (c == 0 || c == kNoCharacter)
        return 0;
    for (int b = 1; b < 256; ++b) {
        if (plat_cp1252_to_unicode(uint8_t(b)) == c)
            return uint8_t(b);
    }
    return 0;
}

struct ErrnoCode {
    int err;
    OktErr code;
};
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kOktFileNotFound},  {EISDIR, kOktFileNotFound},    {ENOTDIR, kOktFolderNotFound},
    {ELOOP, kOktFolderNotFound}, {EEXIST, kOktDuplicateName},   {EACCES, kOktPermission},
    {EPERM, kOktPermission},     {EROFS, kOktLocked},           {ENOSPC, kOktDiskFull},
    {EDQUOT, kOktDiskFull},      {EFBIG, kOktDiskFull},         {EMFILE, kOktTooManyFiles},
    {ENFILE, kOktTooManyFiles},  {ENAMETOOLONG, kOktBadName},   {ENOMEM, kOktMemFull},
    {ETXTBSY, kOktAlreadyOpenForWriting}, {EBADF, kOktBadReference}, {ENODEV, kOktNoVolume},
    {EINVAL, kOktParamError},
};

} // namespace

OktErr errno_to_okt(int err)
{
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.err == err)
            return e.code;
    }
    return kOktIOError;
}

bool system_to_utf8(const char* text, size_t length, std::string* out)
{
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char32_t c = plat_cp1252_to_unicode(uint8_t(text[i]));
        if (c == kNoCharacter)
            return false;
        append_utf8(&result, c);
    }
    *out = std::move(result);
    return true;
}

std::string utf8_to_system(const std::string& utf8, bool* exact)
{
    std::string result;
    result.reserve(utf8.size());
    *exact = true;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = system_byte_of(next_utf8(utf8, &i));
        if (b == 0)
            *exact = false;
        result.push_back(b == 0 ? '?' : char(b));
    }
    return result;
}

OktErr name_to_utf8(const uint8_t* name, std::string* out)
{
    if (!name || name[0] == 0)
        return kOktBadName;
    const char* text = reinterpret_cast<const char*>(name + 1);
    const size_t length = name[0];
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '/' || text[i] == '\0')
            return kOktBadName;
    }
    if ((length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.'))
        return kOktBadName;
    return system_to_utf8(text, length, out) ? kOktNoErr : kOktBadName;
}

OktErr file_path(int16_t volume, int32_t dirID, const uint8_t* name, std::string* out)
{
    std::string leaf;
    if (OktErr err = name_to_utf8(name, &leaf))
        return err;
    FolderLoc folder;
    if (OktErr err = resolve_folder(volume, dirID, &folder))
        return err;
    if (folder.path != "/")
        folder.path += '/';
    *out = folder.path + leaf;
    return kOktNoErr;
}

} // namespace okt_files_internal
