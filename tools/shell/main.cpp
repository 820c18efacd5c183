// shell: runs the controller headless, on recorders instead of windows and dialogs. `load FOLDER`
// loads a folder as the application does and prints what the preparation showed and decided.
// Each subcommand lives in a file of its own.
#include "tools/common/Subcommands.h"

int main(int argc, char** argv) {
    return qv::tools::runSubcommands("shell", argc, argv);
}
