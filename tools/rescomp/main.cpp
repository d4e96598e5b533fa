// rescomp: compiles resource sources into one resource file.
//
//   rescomp -o <output file> <source file>...
//
// Errors go to standard error as "<source>:<line>: <message>"; the output is
// replaced only when everything succeeded.
#include "platform/okt_resfile.h"
#include "platform/plat_atomic_write.h"
#include "tools/rescomp/rescomp_source.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: rescomp -o <output file> <source file>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "-o") != 0)
        return usage();
    const std::string output = argv[2];
    const std::vector<std::string> sources(argv + 3, argv + argc);
    OktResFileModel model;
    std::string error;
    if (!compile_resource_files(sources, model, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (const OktResFileStatus status = OktSerializeResFile(model, bytes); status != OktResFileStatus::Ok) {
        std::fprintf(stderr, "%s: %s\n", output.c_str(), OktResFileStatusText(status));
        return 1;
    }
    if (const int err = plat_atomic_write(output, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "%s: %s\n", output.c_str(), std::strerror(err));
        return 1;
    }
    return 0;
}
