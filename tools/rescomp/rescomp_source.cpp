/*
 * Turns the text of one or more sources into a single resource model. Each source is split into
 * tokens and parsed block by block; a block's type selects the function that compiles its body.
 * Resources, their places of definition and their references gather in one Compilation, so
 * duplicates are found across sources. References are checked only after the last source, which
 * lets a block name one defined later. The first failure stops the work, and the caller's model is
 * replaced only on success.
 */
#include "tools/rescomp/rescomp_source.h"

#include "tools/rescomp/rescomp_files.h"
#include "tools/rescomp/rescomp_parser.h"

#include <map>
#include <utility>

namespace {

// The compiler of each type's blocks; other types take plain items.
struct TypeCompiler {
    uint32_t type;
    BlockCompiler compile;
};
// A type without a row here is not rejected: its blocks are read as plain items.
constexpr TypeCompiler kTypeCompilers[] = {
    {kStringListType, compile_string_list},
    {kPatternListType, compile_pattern_list},
    {kCursorType, compile_cursor},
    {kIconType, compile_icon},
    {kDialogType, compile_dialog},
    {kItemListType, compile_item_list},
    {kAlertType, compile_alert},
    {kMenuType, compile_menu},
    {kControlType, compile_control},
    {kPictureType, compile_picture},
    {kPaletteType, compile_palette},
    {kPalettePictureType, compile_palette_picture},
    {kWidgetPictureType, compile_palette_picture},
    {kWidgetPieceType, compile_palette_picture},
    {kPaletteMaskType, compile_palette_mask},
    {kPalettePatternType, compile_palette_pattern},
};

BlockCompiler compiler_of(uint32_t type)
{
    for (const TypeCompiler& c : kTypeCompilers)
        if (c.type == type)
            return c.compile;
    return compile_items;
}

// A fault with the source it lies in.
struct SourceFailure {
    std::string source;
    Failure failure;
};

// The resources of one file as its sources define them, and what they name.
class Compilation {
  public:
    // Compiles one more source; its resources join those before.
    std::optional<SourceFailure> add(const RescompSource& source)
    {
        // The whole source is split into tokens first, so a lexical error anywhere in it is
        // reported before any of its resources is compiled.
        std::vector<Token> tokens;
        Result failure = lex_source(source.text, tokens);
        if (!failure) {
            const size_t slash = source.name.rfind('/');
            // The folder is what precedes the last slash: "a/b.r" gives "a", and "b.r" gives ".".
            // File names inside the source are resolved against it.
            Parser p(std::move(tokens), slash == std::string::npos ? "." : source.name.substr(0, slash));
            while (!failure && p.peek().kind != Tok::End)
                failure = resource(p, source.name);
        }
        if (failure)
            return SourceFailure{source.name, *failure};
        return std::nullopt;
    }

    // The first reference to a resource no source defines.
    std::optional<SourceFailure> check_references() const
    {
        // Call this only after every source is added; earlier, a reference to a later resource
        // would be reported as missing.
        for (const Named& n : references_)
            if (!origins_.contains({n.reference.type, n.reference.id}))
                return SourceFailure{n.source, Failure{n.reference.line, type_text(n.reference.type) + " " +
                                                                             std::to_string(n.reference.id) +
                                                                             " is not defined in this file"}};
        return std::nullopt;
    }

    // Not const, so that the finished model can be moved out.
    OktResFileModel& model() { return model_; }

  private:
    struct Origin {
        std::string source;
        int line;
    };
    // A Reference knows its line but not its source, which the error message also needs.
    struct Named {
        std::string source;
        Reference reference;
    };

    // Compiles one block from the word `resource` to its closing brace. The model and the maps
    // change only once the whole block has been accepted.
    Result resource(Parser& p, const std::string& source)
    {
        if (!p.at_word("resource"))
            return p.fail("'resource' was expected");
        const int line = p.take().line;
        OktResItem res;
        std::string code, message;
        // The length is counted after conversion to Mac Roman, so a non-ASCII character of that
        // set counts as one byte.
        if (p.peek().kind != Tok::Code || !encode_text(p.peek().text, Charset::MacRoman, code, message) ||
            code.size() != 4)
            return p.fail("a four-character type such as 'STR#' was expected");
        p.take();
        // The first character ends in the highest byte: 'ICON' becomes 0x49434F4E. The cast keeps
        // bytes above 0x7F from being sign-extended over the others.
        for (const char c : code)
            res.type = (res.type << 8) | uint8_t(c);
        if (auto f = p.int16(res.id))
            return f;
        if (p.peek().kind == Tok::Text) {
            // Set even for "", so an empty name stays distinct from no name.
            res.named = true;
            if (!encode_text(p.peek().text, Charset::MacRoman, res.name, message))
                return p.fail(message);
            // Measured on the converted bytes, not on the UTF-8 text.
            if (res.name.size() > 255)
                return Failure{line, "a resource name holds at most 255 characters"};
            p.take();
        }
        if (auto f = p.expect(Tok::Open, "'{'"))
            return f;
        Body body;
        // Some compilers need the name, as a palette does. It is copied because `res` still has to
        // keep its own.
        body.name = res.name;
        if (auto f = compiler_of(res.type)(p, line, res.id, body))
            return f;
        if (auto f = p.expect(Tok::Close, "'}'"))
            return f;
        // The key is type and id together, so 'DLOG' 128 and 'DITL' 128 can coexist. On a
        // duplicate, try_emplace keeps the old entry, and `at` gives the place of the first
        // definition.
        const auto [at, fresh] = origins_.try_emplace({res.type, res.id}, Origin{source, line});
        if (!fresh)
            return Failure{line, "resource " + type_text(res.type) + " " + std::to_string(res.id) +
                                     " is defined twice; first at " + at->second.source + ":" +
                                     std::to_string(at->second.line)};
        res.data = std::move(body.data);
        model_.items.push_back(std::move(res));
        for (const Reference& r : body.references)
            references_.push_back(Named{source, r});
        return std::nullopt;
    }

    OktResFileModel model_;
    std::map<std::pair<uint32_t, int16_t>, Origin> origins_;
    std::vector<Named> references_;
};

} // namespace

bool compile_resource_sources(const std::vector<RescompSource>& sources, OktResFileModel& out,
                              std::string& error)
{
    Compilation compilation;
    std::optional<SourceFailure> failure;
    // Sources after a failed one are not compiled.
    for (size_t k = 0; k < sources.size() && !failure; ++k)
        failure = compilation.add(sources[k]);
    if (!failure)
        failure = compilation.check_references();
    if (failure) {
        error =
            failure->source + ":" + std::to_string(failure->failure.line) + ": " + failure->failure.message;
        return false;
    }
    // Reached only without a failure, so `out` never receives a partial model. An empty list of
    // sources succeeds with an empty model.
    out = std::move(compilation.model());
    return true;
}

bool compile_resource_source(const std::string& text, const std::string& fileName, OktResFileModel& out,
                             std::string& error)
{
    return compile_resource_sources({RescompSource{fileName, text}}, out, error);
}

bool compile_resource_files(const std::vector<std::string>& paths, OktResFileModel& out, std::string& error)
{
    // All files are read before any is compiled, so an unreadable path is reported ahead of a
    // syntax error in an earlier file.
    std::vector<RescompSource> sources;
    for (const std::string& path : paths) {
        // The path serves as the source's name, and so also gives the folder for the files it
        // mentions.
        RescompSource source{path, {}};
        std::string reason;
        if (!read_whole_file(path, source.text, reason)) {
            error = path + ": cannot be read: " + reason;
            return false;
        }
        sources.push_back(std::move(source));
    }
    return compile_resource_sources(sources, out, error);
}
