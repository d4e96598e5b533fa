// brush/brush_library_paths.cpp: where the brushes folder is and the paths
// of every file of a library.
#include "brush/brush_library.h"

#include <cstring>

#include "brush/brush_library_internal.h"
#include "platform/okt_files.h"
#include "platform/okt_text.h"
#include "shell/program_folder.h"
#include "toolkit/qz_file.h"
#include "toolkit/recorded_paths.h"

namespace {

// Turns counted library, category and variant names into full paths, or into an empty string and
// false when a path cannot be built whole. The calls nest: the brushes folder comes first,
// library_folder_path appends the library, and category_file_path adds the rest for files inside a
// category. Every level works in the caller's out, so its old content is lost even on failure. The
// brushes folder is remembered for the current program folder, but finding it may create and fill
// a user copy, so asking for a path can write to disk.
constexpr char kBrushesFolderName[] = "Brushes";
constexpr char kPrebuiltFileName[] = "Pre-Built Brush File";

// The shipped tree reaches library / category / files; anything deeper is
// not the program's and is not copied.
constexpr int kSeedDepth = 3;

// Appends pieces to a path and remembers whether any was refused or cut
// short by the string's capacity: a cut path could name another file.
class PathBuilder {
  public:
    // Pieces go after whatever out already holds, so the parent path with its closing '/' must be
    // there first.
    explicit PathBuilder(TQZString& out) : out_(out) {}

    void text(const char* piece)
    {
        const uint32_t before = out_.ByteLength();
        const size_t n = std::strlen(piece);
        for (size_t i = 0; i < n; ++i)
            out_.AppendChar(uint8_t(piece[i]));
        // Once false, ok_ stays false, so a later piece that fits cannot hide an earlier cut. With
        // room for 3 bytes, ".jpg" adds 3 instead of 4 and the path is refused.
        ok_ = ok_ && out_.ByteLength() == before + n;
    }
    // A library name goes in as it is; category and variant names in the
    // system set.
    void name(const uint8_t* counted, bool convert)
    {
        // The name is checked before it is converted. An empty name, "." or "..", or one with a
        // separator or control character in it, adds nothing and fails the whole path.
        if (!item_name_is_confined(counted)) {
            ok_ = false;
            return;
        }
        // The conversion works in place, so it is done on a copy and the caller's name keeps its
        // own character set.
        uint8_t copy[256];
        std::memcpy(copy, counted, size_t(counted[0]) + 1);
        if (convert)
            OktMacToWinText(copy);
        char piece[256];
        OktPascalToC(copy, piece);
        text(piece);
    }
    bool finish()
    {
        // The parent part goes too: a caller that ignores the result is not left holding the path
        // of the folder above.
        if (!ok_)
            out_.Truncate(0);
        return ok_;
    }

  private:
    TQZString& out_;
    bool ok_ = true;
};

bool folder_path_of(int16_t volume, int32_t folder_id, TQZString& out)
{
    char path[1024];
    if (OktGetFullPath(volume, folder_id, nullptr, path, sizeof path) != kOktNoErr || path[0] == 0)
        return false;
    out.AssignCString(path);
    // Later pieces are appended directly and whole paths are compared with IsEqual, so the closing
    // '/' has to be there in every result.
    if (out.CharAt(int32_t(out.CharCount()) - 1) != '/')
        out.AppendChar('/');
    return true;
}

// Copies the folder `from` into the new folder `to` (both end in '/').
void copy_folder_tree(const TQZString& from, const TQZString& to, int depth)
{
    QZRef<IQZFile> target;
    new_file_object(target.Address());
    // A folder that cannot be created is left out with everything under it, and the caller is not
    // told.
    if (!target.Get() || target->SetFullPath(to, true) != kQZNoError || target->Create() != kQZNoError)
        return;
    (void)for_each_folder_entry(from, [&](IQZFile* entry) {
        TQZString255 name;
        entry->GetName(name);
        TQZString1023 to_entry(to);
        to_entry.AppendString(name);
        if (!entry->IsFolder()) {
            // The folder has been created by now, so the same object is pointed at each file in
            // turn. A file that fails to copy does not stop the others.
            if (target->SetFullPath(to_entry, false) == kQZNoError)
                (void)entry->CopyTo(target.Get());
        } else if (depth > 1) {
            // depth counts the levels still allowed: the brushes folder is copied with 3, a
            // library with 2 and a category with 1, so a folder inside a category is skipped.
            TQZString1023 from_entry(from);
            from_entry.AppendString(name);
            from_entry.AppendChar('/');
            to_entry.AppendChar('/');
            copy_folder_tree(from_entry, to_entry, depth - 1);
        }
        return true;
    });
}

// The brushes folder lives in the program folder (`program`, ending in '/')
// when that can be written, else in the user's configuration folder, which
// is given a copy of the shipped library the first time.
bool locate_brushes_folder(const TQZString& program, TQZString& out)
{
    TQZString1023 shipped(program);
    shipped.AppendString(TQZString15(kBrushesFolderName));
    shipped.AppendChar('/');
    int16_t volume = 0;
    int32_t folder_id = 0;
    TQZString1023 user;
    // The shipped folder is used when there is no user folder, when its path cannot be had, or
    // when it is the program folder itself.
    if (!user_files_folder(program_folder.volume, program_folder.dirID, &volume, &folder_id) ||
        !folder_path_of(volume, folder_id, user) || user.IsEqual(program)) {
        out = shipped;
        return true;
    }
    user.AppendString(TQZString15(kBrushesFolderName));
    user.AppendChar('/');
    // Only a missing user folder is filled, so brushes the user has changed are not overwritten by
    // the shipped ones at a later start.
    if (!library_path_exists(user, true) && library_path_exists(shipped, true))
        copy_folder_tree(shipped, user, kSeedDepth);
    // The path is given even when no such folder exists; check_library tests for that itself.
    out = user;
    return true;
}

// A path inside the category folder: prefix, variant (when not null), suffix.
bool category_file_path(const uint8_t* library, const uint8_t* category, const char* prefix,
                        const uint8_t* variant, const char* suffix, TQZString& out)
{
    if (!library_folder_path(library, out))
        return false;
    // With category "Oils", variant "Flat", no prefix and suffix ".xml" this adds "Oils/Flat.xml"
    // to the library folder. The '/' and the fixed pieces go through text, because name would
    // refuse a separator.
    PathBuilder path(out);
    path.name(category, true);
    path.text("/");
    path.text(prefix);
    if (variant)
        path.name(variant, true);
    path.text(suffix);
    return path.finish();
}

} // namespace

bool brushes_folder_path(TQZString& out)
{
    // Found again only when start-up (or a test) moves the program folder.
    static TQZString1023 located_for;
    static TQZString1023 located;
    TQZString1023 program;
    // An unchanged program folder skips the search and the copying, and located is used as it
    // stands.
    if (!folder_path_of(program_folder.volume, program_folder.dirID, program) ||
        (!program.IsEqual(located_for) && !locate_brushes_folder(program, located))) {
        // Forgetting the folder makes the next call search again instead of trusting a located
        // that may be out of date.
        located_for.Truncate(0);
        out.Truncate(0);
        return false;
    }
    located_for = program;
    out = located;
    return true;
}

bool prebuilt_brush_file_path(TQZString& out)
{
    if (!brushes_folder_path(out))
        return false;
    PathBuilder path(out);
    path.text(kPrebuiltFileName);
    return path.finish();
}

bool library_folder_path(const uint8_t* library, TQZString& out)
{
    if (!brushes_folder_path(out))
        return false;
    PathBuilder path(out);
    path.name(library, false);
    path.text("/");
    return path.finish();
}

bool category_icon_path(const uint8_t* library, const uint8_t* category, TQZString& out)
{
    // The icon lies beside the category folder, not in it: "Oils" gives "Oils.jpg" in the library
    // folder.
    if (!library_folder_path(library, out))
        return false;
    PathBuilder path(out);
    path.name(category, true);
    path.text(".jpg");
    return path.finish();
}

bool category_folder_path(const uint8_t* library, const uint8_t* category, TQZString& out)
{
    // With nothing after the category the path stops at its '/', so a file name can be appended
    // directly.
    return category_file_path(library, category, "", nullptr, "", out);
}

bool category_data_path(const uint8_t* library, const uint8_t* category, TQZString& out)
{
    return category_file_path(library, category, "", nullptr, kCategoryDataName, out);
}

bool variant_file_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                       TQZString& out)
{
    return category_file_path(library, category, "", variant, ".xml", out);
}

bool changed_variant_file_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                               TQZString& out)
{
    // Only the prefix differs from variant_file_path, so the changed variant lies beside the
    // original in the same category folder.
    return category_file_path(library, category, kChangedPrefix, variant, ".xml", out);
}

bool captured_dab_image_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                             TQZString& out)
{
    return category_file_path(library, category, "", variant, ".jpg", out);
}

bool dab_preview_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant, TQZString& out)
{
    return category_file_path(library, category, "", variant, ".nib", out);
}

bool stroke_preview_path(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                         TQZString& out)
{
    return category_file_path(library, category, "", variant, ".stk", out);
}

// ---- The same in the current library

bool library_folder_path(TQZString& out)
{
    // The current name is read at each call, so a path built before a change of library still
    // points into the old one. While no library is current the name is empty and the call fails.
    return library_folder_path(current_library_name, out);
}

bool category_folder_path(const uint8_t* category, TQZString& out)
{
    return category_folder_path(current_library_name, category, out);
}

bool category_data_path(const uint8_t* category, TQZString& out)
{
    return category_data_path(current_library_name, category, out);
}

bool category_icon_path(const uint8_t* category, TQZString& out)
{
    return category_icon_path(current_library_name, category, out);
}

bool variant_file_path(const uint8_t* category, const uint8_t* variant, TQZString& out)
{
    return variant_file_path(current_library_name, category, variant, out);
}

bool changed_variant_file_path(const uint8_t* category, const uint8_t* variant, TQZString& out)
{
    return changed_variant_file_path(current_library_name, category, variant, out);
}

bool captured_dab_image_path(const uint8_t* category, const uint8_t* variant, TQZString& out)
{
    return captured_dab_image_path(current_library_name, category, variant, out);
}

bool dab_preview_path(const uint8_t* category, const uint8_t* variant, TQZString& out)
{
    return dab_preview_path(current_library_name, category, variant, out);
}

bool stroke_preview_path(const uint8_t* category, const uint8_t* variant, TQZString& out)
{
    return stroke_preview_path(current_library_name, category, variant, out);
}
