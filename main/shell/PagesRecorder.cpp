/*
 * Appends one line of text per opened page to shown and counts it in open, which the header's
 * close methods set back to zero.
 */
#include "main/shell/PagesRecorder.h"

namespace qv {

void PagesRecorder::openBook(const std::optional<std::string>& selecting) {
    ++open;
    shown.push_back(selecting ? "book " + *selecting : "book");
}

void PagesRecorder::showPhoto(const files::FileURL& photo, const std::string& title) {
    ++open;
    shown.push_back("photo " + photo.path() + " " + title);
}

void PagesRecorder::presentGift(const Postcard& postcard, bool preview) {
    ++open;
    shown.push_back((preview ? "preview " : "gift ") + postcard.from);
}

}  // namespace qv
