// desktop: probes the desktop around the application. `windows` prints the window list, one JSON
// object a line; `candidates X Y W H` the processes with ordinary windows over a rectangle of
// root coordinates; `reveal` hides the applications on the primary screen and exits without
// showing them again, leaving its record as a crash would; `restore` runs the launch's recovery
// of such records; `login status|on|off` reads or changes the login item; `mime FILE` names a
// file's type; `instance [--open FILE]…` starts as the application does, forwarding to a running
// instance or becoming it. Each subcommand lives in a file of its own.
#include "tools/common/Subcommands.h"

int main(int argc, char** argv) {
    return qv::tools::runSubcommands("desktop", argc, argv);
}
