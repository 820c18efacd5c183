#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "main/core/Labels.h"
#include "platform/vision/Labels.h"

namespace qv {
namespace {

// A constant spelt differently from the vision layer's label would score 0 on every photo without
// any reading failing, so the header's constants are read back from its text.
TEST(Labels, AreTheVisionVocabularySpeltAsTheirNames) {
    std::ifstream in(QUORVEL_SOURCE_DIR "/main/core/Labels.h");
    ASSERT_TRUE(in) << "main/core/Labels.h";
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();

    const std::regex constant(R"re(std::string_view\s+(\w+)\s*=\s*"([^"]*)")re");
    std::set<std::string> values;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), constant);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), (*it)[2].str());
        EXPECT_TRUE(values.insert((*it)[2].str()).second) << "twice: " << (*it)[2];
    }
    std::set<std::string> vocabulary;
    for (std::string_view label : vision::labelVocabulary()) vocabulary.emplace(label);
    EXPECT_EQ(values, vocabulary);
}

}  // namespace
}  // namespace qv
