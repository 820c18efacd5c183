#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

#include "tools/common/Subcommands.h"

namespace {

// The type the desktop's MIME database gives a file, by its name and content.
const qv::tools::Registration mimeCommand{
    {.name = "mime", .usage = "FILE", .positional = 1, .run = [](const qv::tools::Arguments& a) {
         const QMimeType type =
             QMimeDatabase().mimeTypeForFile(QString::fromStdString(a.positional[0]));
         std::printf("%s\n", type.name().toUtf8().constData());
         return 0;
     }}};

}  // namespace
