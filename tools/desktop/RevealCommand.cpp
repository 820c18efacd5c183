/*
 * Registers two subcommands that exercise hiding and recovery across separate runs. The first
 * hides applications on the primary screen and exits, printing their process ids; the second
 * starts a fresh DesktopReveal on the same store and compares the records before and after. They
 * communicate only through that store.
 */
#include <cstdio>
#include <set>

#include "main/shell/reveal/DesktopReveal.h"
#include "tools/common/Subcommands.h"
#include "tools/desktop/Session.h"

namespace {

using namespace qv;

const tools::Registration revealCommand{
    {.name = "reveal", .usage = "", .positional = 0, .run = [](const tools::Arguments&) {
         // The application object must exist before its screens and platform name can be asked
         // for.
         QGuiApplication& app = tools::guiApplication();
         const QScreen* primary = app.primaryScreen();
         if (!primary) return tools::fail("no screen");
         DesktopReveal reveal(tools::liveDesktop());
         reveal.reveal(desktop::screenOf(*primary, app.platformName() == "xcb"));
         for (const auto& hidden : reveal.hidden())
             std::printf("%d\n", hidden->processIdentifier());
         // No restore: the record stays behind for the next start, as after a crash.
         return 0;
     }}};

// The applications listed by the records that recovery handled.
const tools::Registration restoreCommand{
    {.name = "restore", .usage = "", .positional = 0, .run = [](const tools::Arguments&) {
         tools::guiApplication();
         const auto system = tools::liveDesktop();
         // Taken before start, because a handled record is recognised by its key vanishing from
         // the store and its process ids can then be read only from this copy.
         const auto before = system.store->records();
         DesktopReveal reveal(system);
         reveal.start(nullptr);
         const auto after = system.store->records();
         for (const auto& [key, bytes] : before) {
             // Skips other users' keys in the store and records that are still there.
             if (!key.starts_with(DesktopReveal::keyPrefix) || after.count(key)) continue;
             try {
                 const auto record = json::decode<DesktopReveal::Record>(
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
                 for (const auto& app : record.apps) std::printf("%d\n", app.identity.pid);
             } catch (const json::Error&) {
             }
         }
         // Goes to stderr so that stdout carries only the ids from handled records.
         for (const auto& still : reveal.hidden())
             std::fprintf(stderr, "desktop: %d is still hidden\n", still->processIdentifier());
         return 0;
     }}};

}  // namespace
