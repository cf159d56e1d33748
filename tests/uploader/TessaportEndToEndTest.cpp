// The whole program in process: the run of CSkyloftApp with the real Qt
// dialogs, answered by DialogAutoAnswerer, against the fake photo service.

#include "DialogAutoAnswerer.h"
#include "UploaderRunFixture.h"
#include "imaging/IS40Files.h"
#include "uploader/CSkyloftApp.h"
#include "uploader/StoredToken.h"
#include "uploader/dialogs/QtFlowUi.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testing_support::DialogAutoAnswerer;
using testing_support::UploaderRunFixture;
using Strings = std::vector<std::string>;

// Adds test pictures and a complete program run to the fixture. Configuration, launcher and fake
// service come from the base class and last for the whole test, so requests, uploads and browser
// addresses add up over several runs.
class TessaportEndToEndTest : public UploaderRunFixture {
protected:
    std::vector<std::string> pictures(int count) {
        std::vector<std::string> paths;
        // The sizes differ from file to file: a count of 3 gives 64, 128 and 192 by 48. The names
        // contain a space, so paths with spaces are covered too.
        for (int i = 1; i <= count; ++i) {
            const std::string path = dir_.file("picture " + std::to_string(i) + ".png");
            auto dest = imaging::IS40_OpenFileDest(path);
            // The steps are chained so that a failed open is not written to and a failed write is
            // not closed as a success. EXPECT is used because ASSERT cannot return from a function
            // with a result.
            EXPECT_TRUE(dest && imaging::IS40_WritePNG(*dest, imaging::Image::rgb(64 * i, 48)) > 0 &&
                        imaging::IS40_CloseDest(std::move(dest)));
            paths.push_back(path);
        }
        return paths;
    }

    // The answers must be set before the call, because Run() returns only after the dialogs are
    // done. The store is new for each run, so a later run knows only what an earlier one saved.
    void run(DialogAutoAnswerer& answerer, const std::vector<std::string>& paths) {
        auto store = makeStore();
        tessaport::QtFlowUi ui;
        CSkyloftApp app(config_, *store, ui, launcher_, paths);
        EXPECT_EQ(app.Run(), 0);
        // A run that ended because an answer was missing also fails here, and the windows seen so
        // far show where it stopped.
        EXPECT_FALSE(answerer.TimedOut()) << ::testing::PrintToString(answerer.seen);
    }
};

TEST_F(TessaportEndToEndTest, AuthorizeUploadThreeAndGoToThePage) {
    DialogAutoAnswerer answerer;
    // Answers are listed by window class and name the button to press, so the trailing space in
    // the upload button's text matters. The connection and progress windows get no answer but
    // still appear in seen.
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
    // rfind with position 0 looks only at the start, so a result of 0 means the address begins
    // with this text.
    EXPECT_EQ(addresses[0].rfind("http://www.example.test/services/auth/?api_key=", 0), 0u);
    // The fake service numbers photos from 1700000000 plus the upload number. The address names
    // the first and the last of the three: uploads 1 to 3 would give 1700000001-1700000003. The
    // %40 is the encoded @ of the user id.
    EXPECT_EQ(addresses[1],
              "http://example.test/photos/upload/done/?b=" + std::to_string(1700000000 + numbers[0]) + "-" +
                  std::to_string(1700000000 + numbers[2]) + "-12345678%40N00");
}

TEST_F(TessaportEndToEndTest, SecondRunReusesTheStoredToken) {
    {
        // The block ends the first answerer's life before the second one exists, so each run is
        // answered by its own.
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
    // The counts cover both runs. The one sign-in belongs to the first run, and the one token
    // check shows that the stored token was looked at, not blindly used.
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    EXPECT_EQ(countRequests("flickr.auth.checkToken"), 1u);
    EXPECT_EQ(uploadNumbers().size(), 3u);
    // Both runs finish with OK and not with the button that opens the page, so the sign-in address
    // is the only one.
    EXPECT_EQ(browserAddresses().size(), 1u);
}

TEST_F(TessaportEndToEndTest, FailureInTheMiddleShowsHowManyArrived) {
    // Has to be set before the run; the service then lets two uploads arrive and breaks the third.
    ASSERT_TRUE(service_.control("failupload=3"));
    DialogAutoAnswerer answerer;
    answerer.answers = {{"CAuthDlg", {"OK"}},
                        {"CConfirmAuth", {"OK"}},
                        {"CLoginDlg", {"Start Upload "}},
                        {"CUploadError", {"OK"}}};
    QString count;
    QString caption;
    // The label is read while its window is shown, since the window may be gone when Run()
    // returns. Windows without a label named count are passed over. The lambda writes to locals of
    // this test, which outlive the run.
    answerer.onShow = [&](QWidget* window) {
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("count"))) {
            count = label->text();
            caption = window->windowTitle();
        }
    };
    std::vector<std::string> paths = pictures(2);
    // Three files of 3145728 bytes follow the two pictures, which makes five in all. The third one
    // is the upload that fails, so the count stays at 2 of 5 and the last two are not sent.
    for (int i = 3; i <= 5; ++i)
        paths.push_back(writeFile("big " + std::to_string(i) + ".bin", std::string(3 * 1024 * 1024, 'x')));
    run(answerer, paths);
    ASSERT_FALSE(answerer.seen.empty());
    EXPECT_EQ(answerer.seen.back(), "CUploadError: Lost connection with Flickr during upload!");
    EXPECT_EQ(count, "2 of 5 image files uploaded successfully");
    EXPECT_EQ(caption, "Lumetra Pro - Upload to Flickr ");
    EXPECT_EQ(uploadNumbers().size(), 2u);
}

// The same program signing in with OAuth: the real windows, a browser that
// follows the service back to the program's loopback address.
class TessaportOAuthEndToEndTest : public TessaportEndToEndTest {
protected:
    // A test that stops early can leave the thread running, and destroying a std::thread that is
    // still joinable ends the whole process.
    void TearDown() override {
        if (browser_.joinable())
            browser_.join();
    }

    // Like run(), but with the OAuth configuration and with stderr captured. The output of each
    // run is appended to stderr_, so expectSecretsKept() can search all of them at once.
    void runOAuth(DialogAutoAnswerer& answerer, const std::vector<std::string>& paths) {
        auto store = makeStore();
        tessaport::QtFlowUi ui;
        CSkyloftApp app(oauth_, *store, ui, launcher_, paths);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app.Run(), 0);
        stderr_ += ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(answerer.TimedOut()) << ::testing::PrintToString(answerer.seen);
        // Joining also makes browser_ free again; otherwise allowInTheBrowser() would start no
        // thread in the next run.
        if (browser_.joinable())
            browser_.join();
    }

    /// Once the confirmation shows, the user allows access in the browser.
    void allowInTheBrowser(DialogAutoAnswerer& answerer) {
        // The sign-in address is already recorded when the confirmation shows, so back() has an
        // element to return. It is copied into the thread, which then touches nothing of the
        // fixture. The visit has a thread of its own so that showing the window does not wait for
        // it. The joinable() test keeps a second showing from assigning over a running thread,
        // which would end the process.
        answerer.onShow = [this](QWidget* window) {
            if (QString::fromLatin1(window->metaObject()->className()) == "CConfirmAuth" &&
                !browser_.joinable())
                browser_ = std::thread(
                    [address = browserAddresses().back()] { testing_support::Browse(address, true); });
        };
    }

    /// Nothing secret left the program: not on stderr, not to the browser,
    /// not in a request line, not in the settings folder.
    void expectSecretsKept() {
        // The token secret is made by the service during the run, so it has to be read back from
        // the store before it can be searched for. This needs a run that signed in.
        auto store = makeStore();
        const auto text = store->Load();
        ASSERT_TRUE(text.has_value());
        const auto stored = tessaport::StoredToken::Parse(*text);
        ASSERT_TRUE(stored.has_value());
        // Neither secret may be empty: find() reports an empty text at position 0, and each check
        // below would fail.
        for (const std::string& secret : {oauth_.sharedSecret, stored->secret}) {
            EXPECT_EQ(stderr_.find(secret), std::string::npos) << stderr_;
            for (const auto& launch : launcher_.launches) {
                for (const auto& arg : launch.args)
                    EXPECT_EQ(arg.find(secret), std::string::npos) << arg;
            }
            for (const auto& line : service_.requests())
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    // A copy, so a test can change it before the run without changing what the service expects.
    // service_ belongs to the base class and is therefore ready when this is initialized.
    tessaport::Config oauth_ = service_.oauthConfig();
    std::thread browser_;
    std::string stderr_;
};

TEST_F(TessaportOAuthEndToEndTest, AuthorizeThroughTheLoopbackUploadThreeAndGoToThePage) {
    DialogAutoAnswerer answerer;
    // The confirmation has no answer here: the browser's visit to the loopback address must finish
    // it, and without that the run would time out.
    answerer.answers = {
        {"CAuthDlg", {"OK"}}, {"CLoginDlg", {"Start Upload "}}, {"CUploadFinish", {"Go to Flickr"}}};
    allowInTheBrowser(answerer);
    runOAuth(answerer, pictures(3));

    EXPECT_EQ(
        answerer.seen,
        (Strings{"CConnectDlg", "CAuthDlg: Lumetra Pro needs permission\n to connect to your Flickr account.",
                 "CConfirmAuth: If you allowed Lumetra Pro access\nto your Flickr account, you can "
                 "now\n click OK to confirm that and continue.",
                 "CLoginDlg: Signed in as fake user", "CSkyloftDlg",
                 "CUploadFinish: Finished uploading images."}));
    const auto numbers = uploadNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    // Each upload must have named the fake service itself as its host, with the port it listens
    // on.
    for (const int n : numbers)
        EXPECT_EQ(uploadMeta(n, "host"), "localhost:" + std::to_string(service_.port()));
    const auto addresses = browserAddresses();
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0].rfind(oauth_.authorizeUrl + "?oauth_token=", 0), 0u);
    EXPECT_EQ(addresses[1],
              "http://example.test/photos/upload/done/?b=" + std::to_string(1700000000 + numbers[0]) + "-" +
                  std::to_string(1700000000 + numbers[2]) + "-12345678%40N00");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(service_.refused().empty()) << service_.refused().front();
    expectSecretsKept();
}

TEST_F(TessaportOAuthEndToEndTest, StoredTokenIsReusedUntilTheServiceRevokesIt) {
    {
        DialogAutoAnswerer first;
        first.answers = {{"CAuthDlg", {"OK"}}, {"CLoginDlg", {"Start Upload "}}, {"CUploadFinish", {"OK"}}};
        allowInTheBrowser(first);
        runOAuth(first, pictures(1));
    }
    {
        DialogAutoAnswerer reused;
        reused.answers = {{"CLoginDlg", {"Start Upload "}}, {"CUploadFinish", {"OK"}}};
        runOAuth(reused, pictures(2));
        EXPECT_EQ(reused.seen, (Strings{"CConnectDlg", "CLoginDlg: Signed in as fake user", "CSkyloftDlg",
                                        "CUploadFinish: Finished uploading images."}));
    }
    // Revoked between the runs: the store still holds the token, and the next run learns only from
    // the service that it is no longer accepted.
    ASSERT_TRUE(service_.control("mode=revoke"));
    DialogAutoAnswerer revoked;
    revoked.answers = {{"CAuthDlg", {"OK"}}, {"CLoginDlg", {"Start Upload "}}, {"CUploadFinish", {"OK"}}};
    allowInTheBrowser(revoked);
    runOAuth(revoked, pictures(1));
    ASSERT_GE(revoked.seen.size(), 3u);
    // Right after the connection window comes the request for permission and not the login window,
    // so the program starts a new sign-in by itself.
    EXPECT_EQ(revoked.seen[1].rfind("CAuthDlg", 0), 0u);
    // One, two and one pictures from the three runs.
    EXPECT_EQ(uploadNumbers().size(), 4u);
    EXPECT_EQ(countRequests("flickr.test.login"), 2u);
    // A single refusal over all three runs, so the revoked token is tried once and not again after
    // the new sign-in.
    EXPECT_EQ(service_.refused(), Strings{"/services/rest/\ttoken_rejected"});
    expectSecretsKept();
}

TEST_F(TessaportOAuthEndToEndTest, CodePastedIntoTheConfirmationSignsIn) {
    DialogAutoAnswerer answerer;
    answerer.answers = {{"CAuthDlg", {"OK"}},
                        {"CConfirmAuth", {"OK"}},
                        {"CLoginDlg", {"Start Upload "}},
                        {"CUploadFinish", {"OK"}}};
    // The text must be in the field before OK is pressed, so this relies on onShow running ahead
    // of the answer. Browse() gets false here, and the address the service redirects to is pasted
    // whole, as the user would do it.
    answerer.onShow = [this](QWidget* window) {
        if (auto* code = window->findChild<QLineEdit*>(QStringLiteral("code"))) {
            // The browser could not open the program's address; the user
            // copies it from the address bar.
            const auto visit = testing_support::Browse(browserAddresses().back(), false);
            code->setText(QString::fromStdString(visit.location));
        }
    };
    runOAuth(answerer, pictures(1));
    ASSERT_GE(answerer.seen.size(), 4u);
    // The login window comes fourth, after connection, permission and confirmation.
    EXPECT_EQ(answerer.seen[3], "CLoginDlg: Signed in as fake user");
    EXPECT_EQ(uploadNumbers().size(), 1u);
}

TEST_F(TessaportOAuthEndToEndTest, WrongSignatureIsRefusedAndNothingIsUploaded) {
    // Only the program's copy changes. The service still checks with the real secret, so the very
    // first signed request does not match.
    oauth_.sharedSecret = "0000000000000000";
    DialogAutoAnswerer answerer;
    answerer.answers = {{"CAuthDlg", {"OK"}}, {"QMessageBox", {"OK"}}};
    QString over;
    answerer.onShow = [&](QWidget* window) {
        // The parent has to be asked for while the message box is up. It shows that the message
        // belongs to the permission window and does not float alone.
        if (window->inherits("QMessageBox") && window->parentWidget())
            over = QString::fromLatin1(window->parentWidget()->metaObject()->className());
    };
    runOAuth(answerer, pictures(1));
    EXPECT_EQ(over, "CAuthDlg");
    EXPECT_EQ(
        answerer.seen,
        (Strings{"CConnectDlg", "CAuthDlg: Lumetra Pro needs permission\n to connect to your Flickr account.",
                 "QMessageBox: Flickr did not start the sign-in:\nsignature_invalid"}));
    EXPECT_EQ(service_.refused(), Strings{"/services/oauth/request_token\tsignature_invalid"});
    EXPECT_TRUE(uploadNumbers().empty());
    // The refusal comes at the request token, before there is an address to authorize, so no
    // browser may have been started.
    EXPECT_TRUE(browserAddresses().empty());
}

} // namespace
