#include "main/collection/Postcard.h"

#include <vector>

#include "platform/files/FileError.h"
#include "platform/files/FileSystem.h"
#include "platform/text/Text.h"

namespace qv {

namespace {

using files::FileError;

struct TextField {
    const std::string* text;
    std::size_t characters;
    bool lineFeeds;
};

// Blank, too many characters, too many bytes, or a control or format character.
bool refused(const TextField& f) {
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
        if (item.kind() == GiftItem::Case::prepared) throw corrupt();
        fields.push_back({&*title, 32, false});
    }
    if (signOff) fields.push_back({&*signOff, 20, false});
    for (const TextField& f : fields)
        if (refused(f)) throw corrupt();

    std::string bytes = json::encode(*this, json::Format::giftFile);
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
    return fromGiftFile(files::readRegularFile(path, maxFileBytes));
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
    return {in.field<GiftItem>("item"),
            in.field<std::string>("to"),
            in.field<std::string>("from"),
            in.field<std::string>("note"),
            in.optionalField<std::string>("title"),
            in.optionalField<std::string>("signOff"),
            in.optionalField<CardTheme>("theme")};
}

}  // namespace qv
