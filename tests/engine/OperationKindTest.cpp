/*
 * Checks that the numbers behind the operation kinds stay fixed and that a kind's command name
 * leads back to the same kind.
 */
#include "engine/OperationKind.h"

#include <gtest/gtest.h>

using engine::OperationKind;

TEST(OperationKindTest, CommandNamesRoundTripAndKeepTheStoredNumbers) {
    const std::pair<OperationKind, int> kinds[] = {{OperationKind::Rotate, 0},  {OperationKind::Resize, 1},
                                                   {OperationKind::CaptionFrame, 2}, {OperationKind::Effects, 3},
                                                   {OperationKind::Rename, 4},  {OperationKind::Convert, 5},
                                                   {OperationKind::Crop, 6}};
    for (const auto& [kind, number] : kinds) {
        EXPECT_EQ(static_cast<int>(kind), number);
        EXPECT_EQ(engine::operationFromCommandName(engine::commandName(kind)), kind);
    }
    // A capitalised name and an empty one both give no kind, so callers have to test the result
    // before using it.
    EXPECT_FALSE(engine::operationFromCommandName("Resize"));
    EXPECT_FALSE(engine::operationFromCommandName(""));
}
