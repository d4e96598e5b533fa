// fuzz/command_line_fuzz.cpp: the command line and the environment variables
// the program reads at start, through the program's own readers.
//
// Each argument becomes one file name, absolute ones as they are and the
// others behind the current folder; the names a later copy hands over come
// back from the hand-off message as they went in. The headless screen is the
// size the variable gives within its bounds, else the default; the resource
// folder is the variable's without its trailing slashes; the artist name is
// the login name cut to a counted string; the swap folder a counted folder
// ending with '/'; the single-instance socket's folder the runtime folder
// only when it is private and short enough for a socket's address.
//
// Input: NUL-separated fields: first the values of LUMARTI_HEADLESS_SCREEN,
// LUMARTI_RESOURCE_DIR, USER, TMPDIR and XDG_RUNTIME_DIR (a field starting
// with 0xFF leaves its variable unset), then the current folder, then the
// arguments.
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_backend.h"
#include "platform/plat_program.h"
#include "shell/artist_name.h"
#include "shell/general_prefs.h"
#include "shell/program_entry.h"
#include "shell/single_instance.h"

namespace {

constexpr const char* kVariables[] = {"LUMARTI_HEADLESS_SCREEN", "LUMARTI_RESOURCE_DIR", "USER", "TMPDIR",
                                      "XDG_RUNTIME_DIR"};
constexpr size_t kVariableCount = std::size(kVariables);
constexpr size_t kLongestValue = 8192;

// A variable whose value is set in place: its "NAME=value" string is the
// environment's own (putenv), so a run changes no allocation of the C
// library's.
class Variable {
  public:
    explicit Variable(const char* name) : name_(name), entry_(std::strlen(name) + 2 + kLongestValue, '\0')
    {
        std::memcpy(entry_.data(), name, std::strlen(name));
        entry_[std::strlen(name)] = '=';
    }
    void Set(std::string_view value)
    {
        if (!value.empty() && uint8_t(value.front()) == 0xFF) {
            (void)unsetenv(name_);
            value_.reset();
            return;
        }
        value = value.substr(0, kLongestValue);
        char* at = entry_.data() + std::strlen(name_) + 1;
        std::memcpy(at, value.data(), value.size());
        at[value.size()] = 0;
        (void)putenv(entry_.data());
        value_ = std::string(value);
    }
    const std::string* Value() const { return value_ ? &*value_ : nullptr; }

  private:
    const char* name_;
    std::vector<char> entry_;
    std::optional<std::string> value_;
};

Variable* variables()
{
    static std::vector<Variable> all(std::begin(kVariables), std::end(kVariables));
    return all.data();
}

std::vector<std::string_view> fields(std::string_view input)
{
    std::vector<std::string_view> out;
    while (true) {
        const size_t end = input.find('\0');
        out.push_back(input.substr(0, end));
        if (end == std::string_view::npos)
            return out;
        input.remove_prefix(end + 1);
    }
}

void check_names(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<char*> argv{const_cast<char*>("lumarti8")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> names = handed_names(int(argv.size() - 1), argv.data(), folder);
    fuzz_check(names.size() == arguments.size(), "a file name an argument");
    std::vector<std::string> sent;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool as_it_is = argument.empty() || argument[0] == '/' || folder.empty();
        fuzz_check(names[i] == (as_it_is ? argument : folder + "/" + argument), "a name made absolute");
        if (!names[i].empty() && names[i].size() <= kMaxHandedName)
            sent.push_back(names[i]);
    }
    const std::vector<uint8_t> message = encode_handed_files(names);
    std::vector<std::string> received;
    fuzz_check(decode_handed_files(message.data(), message.size(), received) && received == sent,
               "the names handed over arrive as they went");
}

void check_environment()
{
    const Variable* v = variables();
    const std::unique_ptr<OktBackend> headless = OktMakeHeadlessBackend();
    const OktPoint screen = headless->screen_size();
    fuzz_check((screen.v == 1024 && screen.h == 1280) ||
                   (v[0].Value() && screen.h >= 1 && screen.h <= 8191 && screen.v >= 1),
               "the headless screen is the default or within bounds");

    if (const std::string* dir = v[1].Value(); dir && !dir->empty()) {
        const std::string folder = plat_program_folder();
        fuzz_check(!folder.empty() && dir->compare(0, folder.size(), folder) == 0 &&
                       (folder == "/" || folder.back() != '/') &&
                       dir->find_first_not_of('/', folder.size()) == std::string::npos,
                   "the resource folder loses only its trailing slashes");
    }

    set_artist_name_from_login();
    const uint8_t* artist = artist_name();
    const std::string* user = v[2].Value();
    const std::string login = user ? *user : std::string();
    fuzz_check(artist[0] == std::min<size_t>(login.size(), 255) &&
                   std::memcmp(artist + 1, login.data(), artist[0]) == 0,
               "the artist name is the login name, cut");

    const GeneralPrefs prefs = make_default_general_prefs();
    fuzz_check(prefs.swap_folder[0] >= 1 && prefs.swap_folder[prefs.swap_folder[0]] == '/',
               "the swap folder is a counted folder ending with '/'");
}

// The runtime folder is only looked at; its fallback is made in the run's own
// temporary folder, never where the input says.
void check_socket_folder(const char* own_temporary)
{
    Variable* v = variables();
    v[3].Set(own_temporary ? own_temporary : "\xFF");
    const std::string folder = instance_socket_folder();
    if (const std::string* runtime = v[4].Value(); runtime && folder == *runtime)
        fuzz_check(!runtime->empty() && (*runtime)[0] == '/' &&
                       runtime->size() + sizeof "/lumarti8.sock" <= sizeof(sockaddr_un::sun_path),
                   "the runtime folder is taken only when absolute and short");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string own_temporary = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp ? tmp : "");
    }();
    const std::vector<std::string_view> input =
        fields(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < kVariableCount; ++i)
        variables()[i].Set(i < input.size() ? input[i] : std::string_view("\xFF"));
    check_environment();
    check_socket_folder(own_temporary.empty() ? nullptr : own_temporary.c_str());
    const std::string folder =
        input.size() > kVariableCount ? std::string(input[kVariableCount]) : std::string();
    std::vector<std::string> arguments;
    for (size_t i = kVariableCount + 1; i < input.size(); ++i)
        arguments.emplace_back(input[i]);
    check_names(arguments, folder);
    return 0;
}
