/*
 * Checks that ScriptedUserInterface answers from queues and records what it was asked, that a
 * scope swaps the current interface and puts it back, and that ConsoleUserInterface turns folders
 * and links into launches, which a recording launcher keeps for inspection.
 */
#include "platform/ui/ScriptedUserInterface.h"

#include "platform/process/RecordingProcessLauncher.h"
#include "platform/ui/ConsoleUserInterface.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ScriptedUserInterfaceTest, RecordsMessagesAndAnswersFromTheQueue) {
    ScriptedUserInterface ui;
    ui.answers = {Answer::No};
    EXPECT_EQ(ui.showMessage("Delete?", "Title", MessageButtons::YesNo, MessageIcon::Question), Answer::No);
    // An empty queue presses the first button.
    EXPECT_EQ(ui.showMessage("Again?", "", MessageButtons::YesNo, MessageIcon::Question), Answer::Yes);
    EXPECT_EQ(ui.messageTexts(), (std::vector<std::string>{"Delete?", "Again?"}));

    // With no folder queued the picker gives no result, yet its title is recorded, hence two
    // titles at the end.
    EXPECT_FALSE(ui.pickFolder("Pick a Directory", "/"));
    ui.folderAnswers.push_back("/tmp/x");
    EXPECT_EQ(ui.pickFolder("Pick a Directory", "/"), "/tmp/x");
    EXPECT_EQ(ui.pickerTitles.size(), 2u);
}

TEST(ScriptedUserInterfaceTest, CurrentInterfaceIsScoped) {
    UserInterface& before = currentUserInterface();
    {
        ScriptedUserInterface ui;
        ScopedUserInterface scope(ui);
        EXPECT_EQ(&currentUserInterface(), &ui);
    }
    EXPECT_EQ(&currentUserInterface(), &before);
}

TEST(ConsoleUserInterfaceTest, OpensTargetsWithXdgOpenAndGuardsOptionLikeNames) {
    RecordingProcessLauncher launcher;
    ConsoleUserInterface ui(launcher);
    EXPECT_TRUE(ui.openFolder("/home/u/Pictures"));
    EXPECT_TRUE(ui.openLink("-n"));
    // An empty target is refused before any launch, so only two are recorded.
    EXPECT_FALSE(ui.openLink(""));
    ASSERT_EQ(launcher.launches.size(), 2u);
    EXPECT_EQ(launcher.launches[0].program, "xdg-open");
    EXPECT_EQ(launcher.launches[0].args, std::vector<std::string>{"/home/u/Pictures"});
    // xdg-open would read "-n" as an option; the "./" in front makes it a path.
    EXPECT_EQ(launcher.launches[1].args, std::vector<std::string>{"./-n"});
}
