// The whole program in process: the run of CSkyloftApp with the real Qt
// dialogs, answered by DialogAutoAnswerer, against the fake photo service.

#include "DialogAutoAnswerer.h"
#include "UploaderRunFixture.h"
#include "imaging/IS40Files.h"
#include "uploader/CSkyloftApp.h"
#include "uploader/dialogs/QtFlowUi.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using testing_support::DialogAutoAnswerer;
using testing_support::UploaderRunFixture;
using Strings = std::vector<std::string>;

class TessaportEndToEndTest : public UploaderRunFixture {
protected:
    std::vector<std::string> pictures(int count) {
        std::vector<std::string> paths;
        for (int i = 1; i <= count; ++i) {
            const std::string path = dir_.file("picture " + std::to_string(i) + ".png");
            auto dest = imaging::IS40_OpenFileDest(path);
            EXPECT_TRUE(dest && imaging::IS40_WritePNG(*dest, imaging::Image::rgb(64 * i, 48)) > 0 &&
                        imaging::IS40_CloseDest(std::move(dest)));
            paths.push_back(path);
        }
        return paths;
    }

    void run(DialogAutoAnswerer& answerer, const std::vector<std::string>& paths) {
        auto store = makeStore();
        tessaport::QtFlowUi ui;
        CSkyloftApp app(config_, *store, ui, launcher_, paths);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_FALSE(answerer.TimedOut()) << ::testing::PrintToString(answerer.seen);
    }
};

TEST_F(TessaportEndToEndTest, AuthorizeUploadThreeAndGoToThePage) {
    DialogAutoAnswerer answerer;
    answerer.answers = {{"CAuthDlg", {"OK"}},
                        {"CConfirmAuth", {"OK"}},
                        {"CLoginDlg", {"Start Upload "}},
                        {"CUploadFinish", {"Go to Flickr"}}};
    run(answerer, pictures(3));

    EXPECT_EQ(
        answerer.seen,
        (Strings{"CConnectDlg", "CAuthDlg: Lumetra Pro needs permission\n to connect to your Flickr account.",
                 "CConfirmAuth: If you allowed Lumetra Pro access\nto your Flickr account, you can "
                 "now\n click OK to confirm that and continue.",
                 "CLoginDlg: Signed in as fake user", "CSkyloftDlg",
                 "CUploadFinish: Finished uploading images."}));
    const auto numbers = uploadNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    const auto addresses = browserAddresses();
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0].rfind("http://www.example.test/services/auth/?api_key=", 0), 0u);
    EXPECT_EQ(addresses[1],
              "http://example.test/photos/upload/done/?b=" + std::to_string(1700000000 + numbers[0]) + "-" +
                  std::to_string(1700000000 + numbers[2]) + "-12345678%40N00");
}

TEST_F(TessaportEndToEndTest, SecondRunReusesTheStoredToken) {
    {
        DialogAutoAnswerer first;
        first.answers = {{"CAuthDlg", {"OK"}},
                         {"CConfirmAuth", {"OK"}},
                         {"CLoginDlg", {"Start Upload "}},
                         {"CUploadFinish", {"OK"}}};
        run(first, pictures(1));
    }
    DialogAutoAnswerer second;
    second.answers = {{"CLoginDlg", {"Start Upload "}}, {"CUploadFinish", {"OK"}}};
    run(second, pictures(2));
    EXPECT_EQ(second.seen, (Strings{"CConnectDlg", "CLoginDlg: Signed in as fake user", "CSkyloftDlg",
                                    "CUploadFinish: Finished uploading images."}));
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    EXPECT_EQ(countRequests("flickr.auth.checkToken"), 1u);
    EXPECT_EQ(uploadNumbers().size(), 3u);
    EXPECT_EQ(browserAddresses().size(), 1u);
}

TEST_F(TessaportEndToEndTest, FailureInTheMiddleShowsHowManyArrived) {
    ASSERT_TRUE(service_.control("failupload=3"));
    DialogAutoAnswerer answerer;
    answerer.answers = {{"CAuthDlg", {"OK"}},
                        {"CConfirmAuth", {"OK"}},
                        {"CLoginDlg", {"Start Upload "}},
                        {"CUploadError", {"OK"}}};
    QString count;
    QString caption;
    answerer.onShow = [&](QWidget* window) {
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("count"))) {
            count = label->text();
            caption = window->windowTitle();
        }
    };
    std::vector<std::string> paths = pictures(2);
    for (int i = 3; i <= 5; ++i)
        paths.push_back(writeFile("big " + std::to_string(i) + ".bin", std::string(3 * 1024 * 1024, 'x')));
    run(answerer, paths);
    ASSERT_FALSE(answerer.seen.empty());
    EXPECT_EQ(answerer.seen.back(), "CUploadError: Lost connection with Flickr during upload!");
    EXPECT_EQ(count, "2 of 5 image files uploaded successfully");
    EXPECT_EQ(caption, "Lumetra Pro - Upload to Flickr ");
    EXPECT_EQ(uploadNumbers().size(), 2u);
}

} // namespace
