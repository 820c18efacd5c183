/*
 * Turns a postcard into the bytes of its gift file and back, holding both directions to the same
 * tests. Reading from disk follows links to the real file, passes its bytes to fromGiftFile,
 * decodes them and then runs encoded() on the result, so the tests live in one place. The encode
 * and decode pair at the end is what the JSON layer calls in between.
 */
#include "main/collection/Postcard.h"

#include <system_error>
#include <vector>

#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/text/Text.h"

namespace qv {

namespace {

using files::FileError;

struct TextField {
    // Borrowed from the postcard under test, so a TextField must not outlive it.
    const std::string* text;
    std::size_t characters;
    bool lineFeeds;
};

// Blank, too many characters, too many bytes, or a control or format character.
bool refused(const TextField& f) {
    // The byte test comes before the grapheme count, so the count and the scan run on bounded
    // text: a field of 32 characters stops at 16 * 32 = 512 bytes.
    return text::isBlank(*f.text) || f.text->size() > 16 * f.characters ||
           text::graphemeCount(*f.text) > f.characters ||
           text::containsControl(*f.text, f.lineFeeds);
}

FileError corrupt() {
    return FileError(FileError::Code::corruptFile);
}

}  // namespace

std::string Postcard::encoded() const {
    if (!item.passesWriteTest()) throw corrupt();
    std::vector<TextField> fields{{&to, 32, true}, {&from, 32, true}, {&note, 120, true}};
    if (title) {
        // A prepared item allows no title, not even one that would pass the text tests.
        if (item.kind() == GiftItem::Case::prepared) throw corrupt();
        fields.push_back({&*title, 32, false});
    }
    if (signOff) fields.push_back({&*signOff, 20, false});
    for (const TextField& f : fields)
        if (refused(f)) throw corrupt();

    std::string bytes = json::encode(*this, json::Format::giftFile);
    // The texts add at most 512 + 512 + 1920 + 512 + 320 = 3776 bytes before escaping, so it is
    // the item that can bring a file near the limit.
    if (bytes.size() > maxFileBytes) throw FileError(FileError::Code::tooLarge);
    return bytes;
}

Postcard Postcard::fromGiftFile(std::string_view bytes) {
    if (bytes.size() > maxFileBytes) throw FileError(FileError::Code::tooLarge);
    Postcard postcard = json::decode<Postcard>(bytes);
    // A kept file passes every test a written one does, the size of its re-encoding included.
    (void)postcard.encoded();
    return postcard;
}

Postcard Postcard::read(const std::filesystem::path& path) {
    // A gift reached through links (a download folder's, a desktop's) is the file they lead to.
    std::filesystem::path target = path;
    // Without a status the path goes on unchanged, and readRegularFile meets the problem itself.
    if (const auto s = files::linkStatus(path);
        s && s->type == files::FileStatus::Type::symbolicLink) {
        std::error_code error;
        target = std::filesystem::canonical(path, error);
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            throw FileError(FileError::Code::noSuchFile, path);
        // Links that lead round in a circle end at no file, which counts as corrupt rather than as
        // missing.
        if (error == std::errc::too_many_symbolic_link_levels)
            throw FileError(FileError::Code::corruptFile, path);
        if (error) throw FileError::fromErrno(error.value(), FileError::Access::read, path);
    }
    return fromGiftFile(files::readRegularFile(target, maxFileBytes));
}

void Postcard::encode(json::ObjectWriter& out) const {
    out.field("item", item);
    out.field("to", to);
    out.field("from", from);
    out.field("note", note);
    out.optionalField("title", title);
    out.optionalField("signOff", signOff);
    out.optionalField("theme", theme);
}

Postcard Postcard::decode(const json::ObjectReader& in) {
    // The values fill the members by position, so this list must keep the order in which Postcard
    // declares them.
    return {in.field<GiftItem>("item"),
            in.field<std::string>("to"),
            in.field<std::string>("from"),
            in.field<std::string>("note"),
            in.optionalField<std::string>("title"),
            in.optionalField<std::string>("signOff"),
            in.optionalField<CardTheme>("theme")};
}

}  // namespace qv
