// fit-probe: runs the measured-fit detectors on a photo and prints what they find as JSON. Each
// subcommand lives in a file of its own.
#include "tools/common/Subcommands.h"

int main(int argc, char** argv) {
    return qv::tools::runSubcommands("fit-probe", argc, argv);
}
