/*
 * Pins how a file error presents itself and how system error numbers become its codes. The first
 * test builds errors directly from a code and a path and compares their sentences. The second goes
 * through fromErrno(), where the access decides between the read and the write meaning of the same
 * number. Both are tables, so a new code or mapping is covered by adding a row.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/files/FileError.h"

namespace qv::files {
namespace {

using Code = FileError::Code;

// Alerts show these sentences word for word, so each is pinned here.
TEST(FileError, DescribesItselfWithTheSentenceForItsCode) {
    struct Case {
        Code code;
        const char* path;
        std::string sentence;
    };
    // The sentence names only the last path component: "/tmp/a/Vaveduze.glb" shows as
    // "Vaveduze.glb", and a bare name shows unchanged. Codes for writing say "saved" where the
    // others say "opened".
    const Case cases[] = {
        {Code::noSuchFile, "/tmp/a/Vaveduze.glb",
         "The file \u201CVaveduze.glb\u201D couldn\u2019t be opened because there is no such "
         "file."},
        {Code::noPermission, "Kyoto.qvl",
         "The file \u201CKyoto.qvl\u201D couldn\u2019t be opened because you don\u2019t have "
         "permission to view it."},
        {Code::unknown, "/tmp/a/Vaveduze.glb",
         "The file \u201CVaveduze.glb\u201D couldn\u2019t be opened."},
        {Code::inapplicableStringEncoding, "/r/Garden.qvl",
         "The file \u201CGarden.qvl\u201D couldn\u2019t be opened because the text encoding of "
         "its contents can\u2019t be determined."},
        {Code::corruptFile, "/p/IMG_2.jpg",
         "The file \u201CIMG_2.jpg\u201D couldn\u2019t be opened because it isn\u2019t in the "
         "correct format."},
        {Code::tooLarge, "/d/Postcard.quorvel",
         "The file \u201CPostcard.quorvel\u201D couldn\u2019t be opened because it is too large."},
        // Data without a file (a cut image, a rendered mask) has no name to show.
        {Code::corruptFile, "",
         "The file couldn\u2019t be opened because it isn\u2019t in the correct format."},
        {Code::unknown, "", "The file couldn\u2019t be opened."},
        {Code::writeNoPermission, "/c/Shelf.json",
         "The file \u201CShelf.json\u201D couldn\u2019t be saved because you don\u2019t have "
         "permission."},
        {Code::writeOutOfSpace, "/c/Shelf.json",
         "The file \u201CShelf.json\u201D couldn\u2019t be saved because there isn\u2019t enough "
         "space."},
        {Code::writeVolumeReadOnly, "/c/Shelf.json",
         "The file \u201CShelf.json\u201D couldn\u2019t be saved because the volume is read only."},
        {Code::writeFileExists, "/c/Stories",
         "The file \u201CStories\u201D couldn\u2019t be saved because a file with the same name "
         "already exists."},
        {Code::writeUnknown, "/c/Drafts.json",
         "The file \u201CDrafts.json\u201D couldn\u2019t be saved."},
    };
    for (const Case& c : cases) {
        const FileError e(c.code, c.path);
        EXPECT_EQ(e.code(), c.code);
        // The error keeps the full path, even though its sentence shows only the name.
        EXPECT_EQ(e.path(), c.path);
        EXPECT_EQ(e.localizedDescription(), c.sentence) << c.path;
        // what() carries the same text, so a handler that knows only std::exception reports the
        // same sentence.
        EXPECT_EQ(std::string(e.what()), c.sentence) << c.path;
    }
}

TEST(FileError, TellsSystemErrorsByWhatTheyMeanToTheUser) {
    using Access = FileError::Access;
    struct Case {
        int error;
        Access access;
        Code code;
    };
    // The access matters most for ENOTDIR: a read finds no such file, while a write finds a file
    // where a folder is needed. ENOSPC has a meaning only for writing and is unknown for a read.
    // ENOENT keeps one code for both, so a save into a missing folder also reports noSuchFile. EIO
    // shows the fallback on each side.
    const Case cases[] = {
        {ENOENT, Access::read, Code::noSuchFile},
        {ENOTDIR, Access::read, Code::noSuchFile},
        {EACCES, Access::read, Code::noPermission},
        {EPERM, Access::read, Code::noPermission},
        {EIO, Access::read, Code::unknown},
        {ENOSPC, Access::read, Code::unknown},
        {ENOENT, Access::write, Code::noSuchFile},
        {EACCES, Access::write, Code::writeNoPermission},
        {ENOSPC, Access::write, Code::writeOutOfSpace},
        {EDQUOT, Access::write, Code::writeOutOfSpace},
        {EROFS, Access::write, Code::writeVolumeReadOnly},
        {ENOTDIR, Access::write, Code::writeFileExists},
        {EEXIST, Access::write, Code::writeFileExists},
        {EIO, Access::write, Code::writeUnknown},
    };
    for (const Case& c : cases) {
        const FileError e = FileError::fromErrno(c.error, c.access, "/c/x");
        // The error number is printed on failure, because several rows share a code.
        EXPECT_EQ(e.code(), c.code) << c.error;
        EXPECT_EQ(e.path(), "/c/x");
    }
}

}  // namespace
}  // namespace qv::files
