/*
 * Registers two read-only queries on the live desktop: one writes each window as a line of JSON,
 * the other prints the process ids that DesktopReveal picks for a given rectangle.
 */
#include <cstdio>

#include "main/shell/reveal/DesktopReveal.h"
#include "platform/json/Value.h"
#include "tools/common/Subcommands.h"
#include "tools/desktop/Session.h"

namespace {

using namespace qv;

const tools::Registration windowsCommand{
    {.name = "windows", .usage = "", .positional = 0, .run = [](const tools::Arguments&) {
         for (const desktop::WindowInfo& w : tools::liveDesktop().windows())
             std::printf("%s\n", json::write(w).c_str());
         return 0;
     }}};

// Accepts a number only if it uses up the whole text: "12.5" passes, "12px" stops after 2
// characters and gives nullopt. Text with no number, or one out of range, makes stod throw and
// ends the same way.
std::optional<double> coordinate(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

const tools::Registration candidatesCommand{
    {.name = "candidates",
     .usage = "X Y WIDTH HEIGHT",
     .positional = 4,
     .run = [](const tools::Arguments& a) {
         double v[4];
         for (int i = 0; i < 4; ++i) {
             const auto value = coordinate(a.positional[i]);
             if (!value) return tools::fail("not a number: " + a.positional[i]);
             v[i] = *value;
         }
         // One system supplies both the window list and this process's own id. Arguments 10 20 300
         // 200 become origin (10, 20) and size 300 by 200.
         const auto system = tools::liveDesktop();
         for (const std::int32_t pid : DesktopReveal::candidates(
                  system.windows(), {{v[0], v[1]}, {v[2], v[3]}}, system.me.pid))
             std::printf("%d\n", pid);
         return 0;
     }}};

}  // namespace
