// collection: probes the collection's files. `list` prints a folder's photos in rotation order,
// `gift` reads a gift file, `key` names a photo's record and caption files. Each subcommand
// lives in a file of its own.
#include "tools/common/Subcommands.h"

int main(int argc, char** argv) {
    return qv::tools::runSubcommands("collection", argc, argv);
}
