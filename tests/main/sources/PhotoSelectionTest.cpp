/*
 * Checks how identical files are found and how the selection model presents and changes the
 * checked photos. PhotoSelection::duplicates() compares files by content and returns groups of
 * copies; the model turns them into sections, headings and a note, and uncheckCopies() thins out
 * the checked files by the same groups. The tests write small files into temporary folders, so
 * their sizes and bytes decide what counts as a copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/sources/PhotoSelection.h"
#include "tests/platform/files/TempFolder.h"

namespace qv {
namespace {

using files::FileURL;
using Groups = std::vector<std::vector<FileURL>>;

class PhotoSelectionTest : public ::testing::Test {
protected:
    // Files named by their letter holding the given bytes.
    std::vector<FileURL> make(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<FileURL> urls;
        for (const auto& [name, bytes] : files) {
            folder.write(name, bytes);
            urls.push_back(folder.url(name));
        }
        return urls;
    }
    FileURL url(std::string_view name) const { return folder.url(name); }

    test::TempFolder folder;
};

TEST_F(PhotoSelectionTest, GroupsIdenticalFilesInTheOrderOfTheirFirstFile) {
    // a c and e b are copies; d has a's size but other bytes; f can't be read.
    auto files = make({{"a", "xxxx"},
                       {"b", "yyyyy"},
                       {"c", "xxxx"},
                       {"d", "xxxz"},
                       {"e", "yyyyy"},
                       {"g", "solo"}});
    // The missing file stands in the middle of the list, so it has to be passed over without
    // ending the search or disturbing the groups after it.
    files.insert(files.begin() + 1, url("f-missing"));
    // Files without a copy form no group. Both d and g have the four bytes of a and c, so equal
    // size alone isn't enough.
    EXPECT_EQ(PhotoSelection::duplicates(files),
              (Groups{{url("a"), url("c")}, {url("b"), url("e")}}));

    // Groups come by the first position of their first file: e b before a c.
    std::vector<FileURL> reordered{url("d"), url("e"), url("c"), url("b"), url("a")};
    // Inside a group the order of the list holds as well: c stands before a here, so it comes
    // first.
    EXPECT_EQ(PhotoSelection::duplicates(reordered),
              (Groups{{url("e"), url("b")}, {url("c"), url("a")}}));
}

TEST_F(PhotoSelectionTest, AURLListedTwiceIsNotItsOwnCopy) {
    // Both contents are four bytes long, so the files have to be told apart by their bytes.
    const auto files = make({{"a", "same"}, {"b", "diff"}});
    EXPECT_TRUE(PhotoSelection::duplicates({files[0], files[1], files[0]}).empty());

    // The model doesn't remove the repeated entry: the one section still lists three files.
    SelectionModel model({files[0], files[1], files[0]}, {});
    ASSERT_EQ(model.sections().size(), 1u);
    EXPECT_EQ(model.sections()[0].files.size(), 3u);
}

TEST_F(PhotoSelectionTest, SectionsHeadingsAndNote) {
    // A section without a title shows no heading, which happens when there are no copies to set
    // apart.
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>> sections;
        bool copies;
    };
    const std::vector<Case> cases = {
        // No copies: one section without a heading.
        {{{"a", "1"}, {"b", "22"}}, {{std::nullopt, {"a", "b"}}}, false},
        // A B C identical and D different.
        {{{"a", "xx"}, {"b", "xx"}, {"c", "xx"}, {"d", "yy"}},
         {{"3 identical copies", {"a", "b", "c"}}, {"Other photos", {"d"}}},
         true},
        // Every file in a group: no "Other photos".
        {{{"a", "xx"}, {"b", "xx"}}, {{"2 identical copies", {"a", "b"}}}, true},
    };
    for (const Case& c : cases) {
        // The cases reuse the names a and b with other contents, so each one gets a folder of its
        // own.
        test::TempFolder scratch;
        std::vector<FileURL> files;
        for (const auto& [name, bytes] : c.files) {
            scratch.write(name, bytes);
            files.push_back(scratch.url(name));
        }
        const SelectionModel model(files, {});
        // Must stop the test on a mismatch, because the loop below indexes the model's sections by
        // the expected count.
        ASSERT_EQ(model.sections().size(), c.sections.size());
        for (std::size_t i = 0; i < c.sections.size(); ++i) {
            EXPECT_EQ(model.sections()[i].title, c.sections[i].first);
            std::vector<FileURL> expected;
            for (const auto& name : c.sections[i].second) expected.push_back(scratch.url(name));
            EXPECT_EQ(model.sections()[i].files, expected);
        }
        EXPECT_EQ(model.hasCopies(), c.copies);
        EXPECT_EQ(model.note(), c.copies ? "Quorvel shows only the checked photos. Identical "
                                           "copies are grouped at the top."
                                         : "Quorvel shows only the checked photos.");
    }
}

// The first checked file of a group stays, not the first file: with b and c checked and a
// unchecked, b remains and a isn't checked in its place. A file without copies, such as d, keeps
// its state.
TEST_F(PhotoSelectionTest, UncheckingCopiesKeepsTheFirstCheckedOfEachGroup) {
    const auto files = make({{"a", "xx"}, {"b", "xx"}, {"c", "xx"}, {"d", "yy"}});
    struct Case {
        std::set<std::string> checked, after;
    };
    for (const Case& c : std::vector<Case>{
             {{"a", "b", "c", "d"}, {"a", "d"}}, {{"b", "c"}, {"b"}}, {{"c"}, {"c"}}, {{}, {}}}) {
        std::set<FileURL> checked, after;
        for (const auto& n : c.checked) checked.insert(url(n));
        for (const auto& n : c.after) after.insert(url(n));
        // Unchecking changes the model, so each case starts from a new one.
        SelectionModel model(files, checked);
        model.uncheckCopies();
        EXPECT_EQ(model.selected(), after);
    }
}

TEST_F(PhotoSelectionTest, CountLineAndConfirmation) {
    const auto files = make({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    SelectionModel model(files, {});
    EXPECT_EQ(model.countText(), "0 of 5 selected");
    // Confirming needs at least one checked photo; a single one is enough, as the next steps show.
    EXPECT_FALSE(model.canConfirm());
    model.setSelected(files[2], true);
    EXPECT_EQ(model.countText(), "1 of 5 selected");
    EXPECT_TRUE(model.canConfirm());
    model.selectAll();
    EXPECT_EQ(model.countText(), "5 of 5 selected");
    model.setSelected(files[2], false);
    // Select all is no lasting mode: one photo can be unchecked again afterwards.
    EXPECT_FALSE(model.isSelected(files[2]));
    model.selectNone();
    EXPECT_FALSE(model.canConfirm());
}

TEST_F(PhotoSelectionTest, PreChecksThroughALinkedParentFolderAndDropsStrangers) {
    const auto files = make({{"photos/a.jpg", "1"}, {"photos/b.jpg", "2"}});
    // The link makes linked/b.jpg a second path to photos/b.jpg, so comparing the paths as text
    // would miss the match.
    std::filesystem::create_directory_symlink(folder / "photos", folder / "linked");
    const auto checked =
        PhotoSelection::initialSelection(files, {url("linked/b.jpg"), url("elsewhere/c.jpg")});
    // The result holds the URL from the list, not the linked spelling that was asked for, because
    // the model's files are known by the listed URLs. The path outside the list is dropped.
    EXPECT_EQ(checked, (std::set<FileURL>{files[1]}));
}

}  // namespace
}  // namespace qv
