/*
 * Keeps one process-wide state that holds the start record, the bound globals, the parameters and
 * the session flag, created on first use. OktStartup checks the record, opens the backend, then
 * stores the state and opens the resource file; a failure of that last step is reported but leaves
 * the layer started. The queries answer null or 0 until then. OktShutdown undoes it all, and both
 * exit calls run it before ending the process.
 */
#include "platform/okt_startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/okt_backend.h"
#include "platform/okt_native.h"
#include "platform/okt_resources.h"
#include "platform/plat_program.h"

namespace {

struct StartupState {
    OktStartupRecord record;
    bool started = false;
    int16_t portResFile = -1;
    bool globalsBound = false;
    void* globals[kOktSystemGlobalCount] = {};
    std::map<std::pair<int16_t, int16_t>, intptr_t> parameters;
    bool endingSession = false;
};

StartupState& startup()
{
    static StartupState s;
    return s;
}

// Opens the layer's resource file from the program folder, leaving the
// current file current: its reference, or -1 after a message.
int16_t open_port_resources(const char* name, OktErr* err)
{
    const std::string folder = plat_program_folder();
    const std::string path = folder + "/" + name;
    const int16_t previous = OktCurResFile();
    // An unknown program folder skips the open, which would otherwise look for the name at the
    // root of the file system.
    const int16_t ref = folder.empty() ? int16_t(-1) : OktOpenResFile(path.c_str(), kOktResReadOnly);
    if (ref < 0) {
        *err = folder.empty() ? OktErr(kOktFolderNotFound) : OktResError();
        std::fprintf(
            stderr,
            "lumarti8: the layer's resource file %s cannot be opened (error %d); running without it\n",
            path.c_str(), int(*err));
        return -1;
    }
    // A previous reference of 0 is not selected again, so the current file is then left as the
    // open made it.
    if (previous != 0)
        OktUseResFile(previous);
    return ref;
}

} // namespace

OktErr OktStartup(const OktStartupRecord* record)
{
    // The size is compared before any later field is read, so a record laid out differently is
    // refused without trusting the rest of it.
    if (!record || record->size != int16_t(sizeof(OktStartupRecord)) ||
        record->version != kOktStartupRecordVersion || !record->portResourceFile ||
        !*record->portResourceFile)
        return kOktParamErr;
    // The backend opens before any state changes, so a failure here leaves the layer as it was.
    std::unique_ptr<OktBackend> backend = OktOpenBackendFromEnvironment();
    if (!backend)
        return kOktNoDisplayErr;
    StartupState& s = startup();
    // This copies the record's pointers, not what they point to, so its strings, tables and
    // windows must outlive the layer's use of them.
    s.record = *record;
    s.started = true;
    OktSetBackend(std::move(backend));
    OktErr err = kOktNoErr;
    s.portResFile = open_port_resources(record->portResourceFile, &err);
    return err;
}

const OktStartupRecord* OktStartupRecordInUse()
{
    const StartupState& s = startup();
    return s.started ? &s.record : nullptr;
}

OktNativeWindow* OktFrameWindow()
{
    const StartupState& s = startup();
    return s.started ? s.record.frameWindow : nullptr;
}

int16_t OktBindSystemGlobals(const OktSystemGlobals* record)
{
    if (!record || record->size != int16_t(sizeof(OktSystemGlobals)))
        return 1;
    if (record->version != kOktSystemGlobalsVersion)
        return 2;
    StartupState& s = startup();
    std::copy(std::begin(record->globals), std::end(record->globals), s.globals);
    s.globalsBound = true;
    return 0;
}

void* OktBoundSystemGlobal(int index)
{
    const StartupState& s = startup();
    // Valid slots are 0 to 57; other indexes, or a call before binding, give null.
    return s.globalsBound && index >= 0 && index < kOktSystemGlobalCount ? s.globals[index] : nullptr;
}

int32_t OktFinishStartup()
{
    return startup().started ? 1 : 0;
}

void OktShutdown()
{
    StartupState& s = startup();
    if (s.started && s.portResFile >= 0)
        OktCloseResFile(s.portResFile);
    OktResetNativeMessages();
    OktSetBackend(nullptr);
    // The reset comes last because portResFile is read from the state above. It also makes a
    // second call find nothing to close.
    s = StartupState{};
}

void OktExitToShell()
{
    OktShutdown();
    std::exit(EXIT_SUCCESS);
}

void OktEndAfterLostDisplay()
{
    std::fputs("lumarti8: the connection to the display was lost; the program ends\n", stderr);
    OktShutdown();
    std::exit(EXIT_FAILURE);
}

void OktSetParameter(int16_t group, int16_t id, intptr_t value)
{
    startup().parameters[{group, id}] = value;
}

intptr_t OktGetParameter(int16_t group, int16_t id)
{
    const auto& parameters = startup().parameters;
    const auto it = parameters.find({group, id});
    // A lookup with find adds no entry, unlike operator[], and a stored 0 reads the same as a
    // parameter never set.
    return it == parameters.end() ? 0 : it->second;
}

void OktSetEndingSession(bool ending)
{
    startup().endingSession = ending;
}

bool OktEndingSession()
{
    return startup().endingSession;
}
