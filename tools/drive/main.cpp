// drive: probes the Google Drive import's readers of outside text. `folder-id` reads a pasted
// link, `scrape` a saved folder page, `sanitize` cleans a file name, `pkce` derives a challenge,
// `callback` reads a redirect's request line. Each subcommand lives in a file of its own.
#include "tools/common/Subcommands.h"

int main(int argc, char** argv) {
    return qv::tools::runSubcommands("drive", argc, argv);
}
