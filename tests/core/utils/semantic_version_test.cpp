#include "core/utils/semantic_version.h"

#include <gtest/gtest.h>

TEST(SemanticVersion, Parses) {
    const std::vector<std::pair<QString, QString>> cases{
        {"1.2.3", "1.2.3"},        {"2", "2.0.0"},        {"1.2", "1.2.0"},       {"1.2.3.4", "1.2.3"},
        {"1.2.3-beta.1", "1.2.3"}, {"1.2.3+45", "1.2.3"}, {"  1.2.3  ", "1.2.3"}, {"1.2.3.x", "1.2.3"},
        {"0x10.1", "16.1.0"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SemanticVersion::parse(text).toString(), expected) << text.toStdString();
}

TEST(SemanticVersion, RejectsWithTheTwoMessages) {
    const std::vector<std::pair<QString, std::string>> cases{
        {"1.2.3.4.5", "Invalid version string: \"1.2.3.4.5\""},
        {"", "Invalid version string: \"\""},
        {"-1", "Invalid version string: \"-1\""},
        {"1.x.3", "Invalid version segment in: \"1.x.3\""},
        {"1..3", "Invalid version segment in: \"1..3\""},
        {"1.2.", "Invalid version segment in: \"1.2.\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            SemanticVersion::parse(text);
            ADD_FAILURE() << "parsed " << text.toStdString();
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_FALSE(SemanticVersion::tryParse(text).has_value());
    }
}

TEST(SemanticVersion, Compares) {
    EXPECT_TRUE(SemanticVersion::parse("1.9.9") < SemanticVersion::parse("1.10.0"));
    EXPECT_FALSE(SemanticVersion::parse("1.10.0") < SemanticVersion::parse("1.9.9"));
    EXPECT_EQ(SemanticVersion::parse("1.2.3"), SemanticVersion::parse("1.2.3"));
    EXPECT_EQ(SemanticVersion::parse("1.2.3").hash(), SemanticVersion::parse("1.2.3-rc").hash());
    EXPECT_EQ(SemanticVersion::parse("2.0").compareTo(SemanticVersion::parse("1.99.99")), 1);
}
