// --help and the manual page come from one table: every option is where it
// belongs and nowhere else, and the texts fit a terminal.

#include "extension/batch/BatchHelp.h"

#include <cctype>
#include <gtest/gtest.h>
#include <sstream>

namespace extension::batch {
// Test names say which operation; this keeps gtest from dumping bytes.
void PrintTo(const BatchOperation& op, std::ostream* os) {
    *os << op.name;
}
} // namespace extension::batch

namespace {

using namespace extension::batch;

std::string label(const BatchOption& o) {
    return "--" + std::string(o.name) + (o.takesValue() ? "=" : "");
}

class OperationHelpTest : public testing::TestWithParam<BatchOperation> {};

TEST_P(OperationHelpTest, ListsExactlyTheOptionsOfTheOperation) {
    const BatchOperation& op = GetParam();
    const std::string help = operationHelp(op);
    for (const BatchOption& o : batchOptions()) {
        const bool listed = help.find("  --" + std::string(o.name)) != std::string::npos ||
                            help.find(", --" + std::string(o.name)) != std::string::npos;
        EXPECT_EQ(listed, o.appliesTo(op.kind)) << label(o);
    }
    EXPECT_NE(help.find("quorvix batch " + std::string(op.example)), std::string::npos);
}

TEST_P(OperationHelpTest, FitsEightyColumns) {
    std::istringstream lines(operationHelp(GetParam()));
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationHelpTest,
                         testing::ValuesIn(batchOperations().begin(), batchOperations().end()),
                         [](const testing::TestParamInfo<BatchOperation>& info) {
                             return std::string(info.param.name);
                         });

TEST(BatchHelpTest, ManualPageHoldsEveryOptionOperationAndExitStatus) {
    const std::string man = manPage();
    for (const BatchOption& o : batchOptions()) {
        std::string escaped;
        for (const char c : std::string(o.name))
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find("\\fB\\-\\-" + escaped + "\\fR"), std::string::npos) << o.name;
    }
    for (const BatchOperation& op : batchOperations())
        EXPECT_NE(man.find(".B " + std::string(op.name) + "\n"), std::string::npos) << op.name;
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n"})
        EXPECT_NE(man.find(status), std::string::npos);
    // roff would take a line starting with a dot or quote as a request.
    std::istringstream lines(man);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
            EXPECT_TRUE(line.size() > 1 && std::isupper(static_cast<unsigned char>(line[1]))) << line;
        }
    }
}

TEST(BatchHelpTest, GeneralHelpListsOperationsAndGeneralOptionsOnly) {
    const std::string help = generalHelp();
    for (const BatchOperation& op : batchOperations())
        EXPECT_NE(help.find("\n  " + std::string(op.name) + " "), std::string::npos) << op.name;
    for (const BatchOption& o : batchOptions())
        EXPECT_EQ(help.find("--" + std::string(o.name) + (o.takesValue() ? "=" : " ")) != std::string::npos,
                  o.group == OptionGroup::General)
            << o.name;
}

TEST(BatchHelpTest, OutputDefaultsThatDifferAreNamedPerOperation) {
    // Resize, rotate and convert keep the name on a first run; the others add a suffix.
    EXPECT_NE(manPage().find(
                  "(default: same for resize, rotate and convert; suffix for effects, caption, crop and strip)"),
              std::string::npos);
}

} // namespace
