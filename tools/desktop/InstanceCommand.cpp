#include <QCoreApplication>
#include <cstdio>

#include "platform/desktop/InstanceChannel.h"
#include "tools/common/Subcommands.h"

namespace {

using qv::desktop::InstanceChannel;
using qv::desktop::InstanceRequest;

// Starts as the application does: the files given with --open go to a running instance (or
// "reopen" without files) and the probe exits 0; with no instance running, it becomes one and
// prints each request it receives until it is stopped.
const qv::tools::Registration instanceCommand{
    {.name = "instance",
     .usage = "[--open FILE]…",
     .positional = 0,
     .options = {{"--open", true}},
     .run = [](const qv::tools::Arguments& a) {
         static int argc = 1;
         static char name[] = "desktop";
         static char* argv[] = {name, nullptr};
         QCoreApplication app(argc, argv);
         std::vector<std::string> arguments{"desktop"};
         for (const auto& file : a.values("--open")) arguments.push_back(file);
         const auto files = qv::desktop::takeFileArguments(arguments);
         InstanceChannel channel;
         const bool first = channel.listen([](const InstanceRequest& request) {
             std::printf("%s", request.kind == InstanceRequest::Kind::open ? "open" : "reopen");
             for (const auto& path : request.paths) std::printf(" %s", path.c_str());
             std::printf("\n");
             std::fflush(stdout);
         });
         if (first) {
             std::printf("listening\n");
             std::fflush(stdout);
             return app.exec();
         }
         const InstanceRequest request = files.empty()
                                             ? InstanceRequest{}
                                             : InstanceRequest{InstanceRequest::Kind::open, files};
         if (!channel.forward(request))
             return qv::tools::fail("the running instance did not answer");
         return 0;
     }}};

}  // namespace
