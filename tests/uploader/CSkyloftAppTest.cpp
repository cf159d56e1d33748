/*
 * Runs the whole upload flow with a scripted user interface and a fake service, then compares the
 * dialogs shown, the requests received and the addresses opened with what is expected. The fixture
 * holds the config, the scripted answers and the hooks, and run() builds a new application around
 * them. The onShow and onPosition hooks let a test change the service's mode, delete a file or
 * cancel in the middle of the flow. The service numbers the uploads it stores, and the expected
 * address of the photo page is computed from those numbers.
 */
#include "uploader/CSkyloftApp.h"

#include "UploaderRunFixture.h"
#include "uploader/CPhotoUploader.h"
#include "uploader/UploaderTexts.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testing_support::UploaderRunFixture;
using Strings = std::vector<std::string>;

// An entry in the list of shown dialogs is the dialog's name, followed by a colon and its text
// where the text is recorded.
const std::string kSignedIn = "CLoginDlg:Signed in as fake user";

class CSkyloftAppTest : public UploaderRunFixture {
protected:
    // The store object is new for each call, but what was saved through an earlier one is still
    // found, as the second-run test relies on. It is declared before the application, which uses
    // it by reference, and so outlives it.
    int run(const Strings& paths) {
        auto store = makeStore();
        CSkyloftApp app(config_, *store, ui_, launcher_, paths);
        return app.Run();
    }

    // Files are numbered from 1 and each has its own fill letter: "file 1.bin" holds 'b', "file
    // 2.bin" holds 'c'. A second call in the same test writes the same names again.
    Strings files(int count, std::size_t size = 3000) {
        Strings paths;
        for (int i = 1; i <= count; ++i)
            paths.push_back(
                writeFile("file " + std::to_string(i) + ".bin", std::string(size, char('a' + i))));
        return paths;
    }

    /// The upload-done page for the uploads numbered `first` to `last`.
    std::string donePage(int first, int last) const {
        // The address carries the times of the first and last photo, which here are 1700000000
        // plus the upload number. Uploads 1 to 3 give b=1700000001-1700000003, followed by the
        // user id with its @ written as %40.
        return "http://example.test/photos/upload/done/?b=" + std::to_string(1700000000 + first) + "-" +
               std::to_string(1700000000 + last) + "-12345678%40N00";
    }

    // Uses the application's own formatter, so these comparisons check the byte count and not the
    // wording. The test without files spells the text out.
    std::string totalText(std::size_t bytes) const { return tessaport::texts::TotalBytesToSend(bytes); }
};

TEST_F(CSkyloftAppTest, WholeRunEndsAtTheUploadedPhotosPage) {
    const Strings paths = files(3);
    EXPECT_EQ(run(paths), 0);
    EXPECT_EQ(ui_.shown, (Strings{"CConnectDlg", "CAuthDlg", "CConfirmAuth", kSignedIn,
                                  "CSkyloftDlg:" + totalText(9000), "CUploadFinish"}));
    const auto numbers = uploadNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(uploadMeta(numbers[i], "filename"), paths[i]);
    EXPECT_EQ(countRequests("flickr.test.echo"), 1u);
    // Two questions for three photos: the page address needs the times of the first and the last
    // one, not of those between.
    EXPECT_EQ(countRequests("flickr.photos.getInfo"), 2u);
    const auto addresses = browserAddresses();
    ASSERT_EQ(addresses.size(), 2u);
    // Entry 0 is the authorization page opened during sign-in.
    EXPECT_EQ(addresses[1], donePage(numbers.front(), numbers.back()));
    EXPECT_TRUE(ui_.messages.messages.empty());

    // The range is announced again after each file's text, so the bar starts over with every file.
    EXPECT_EQ(ui_.upload.events,
              (Strings{"text:Uploading image file: 1 of 3", "range:0-3", "text:Uploading image file: 2 of 3",
                       "range:0-3", "text:Uploading image file: 3 of 3", "range:0-3",
                       "text:Images uploaded succesfully!", "close:ok"}));
    EXPECT_EQ(ui_.upload.completedTexts.back(), "Completed: 100%");
}

TEST_F(CSkyloftAppTest, WithoutApiCredentialsTheUserIsToldHowToEnterThem) {
    config_.sharedSecret.clear();
    // Run returns 0 here just as after a full upload, so the tests have to tell outcomes apart by
    // dialogs, messages and requests.
    EXPECT_EQ(run(files(1)), 0);
    EXPECT_TRUE(ui_.shown.empty());
    ASSERT_EQ(ui_.messages.messages.size(), 1u);
    EXPECT_NE(ui_.messages.messages[0].text.find("tessaport --set-credentials"), std::string::npos);
    EXPECT_TRUE(service_.requests().empty());
}

TEST_F(CSkyloftAppTest, SecondRunReusesTheStoredToken) {
    // Without a scripted answer the finish dialog goes on to the photo page. "ok" ends the run
    // there, with no getInfo requests.
    ui_.answers["CUploadFinish"] = {"ok"};
    run(files(1));
    // A separate interface keeps the second run's dialogs apart from the first's. The application
    // is built by hand because run() is tied to ui_.
    testing_support::ScriptedFlowUi second;
    second.answers["CUploadFinish"] = {"ok"};
    auto store = makeStore();
    CSkyloftApp app(config_, *store, second, launcher_, files(2));
    app.Run();
    EXPECT_EQ(second.shown,
              (Strings{"CConnectDlg", kSignedIn, "CSkyloftDlg:" + totalText(6000), "CUploadFinish"}));
    // The service's counts cover both runs. The one frob belongs to the first sign-in, and the
    // second run checks the stored token instead of asking for a new one. Uploads add up to 1 + 2
    // = 3.
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    EXPECT_EQ(countRequests("flickr.auth.checkToken"), 1u);
    EXPECT_EQ(uploadNumbers().size(), 3u);
}

// "wait" lets the connection check finish, while "escape" closes the dialog before a request has
// gone out.
struct NoConnectionCase {
    const char* name;
    const char* control; ///< the service's mode
    const char* connectAnswer;
    std::size_t echoRequests;
};

class CSkyloftAppNoConnectionTest : public CSkyloftAppTest,
                                    public ::testing::WithParamInterface<NoConnectionCase> {};

TEST_P(CSkyloftAppNoConnectionTest, ShowsTheTipsAndEnds) {
    ASSERT_TRUE(service_.control(GetParam().control));
    ui_.answers["CConnectDlg"] = {GetParam().connectAnswer};
    EXPECT_EQ(run(files(1)), 0);
    EXPECT_EQ(ui_.shown, (Strings{"CConnectDlg", "CLoginFailedDlg:Failed connecting to Flickr!"}));
    // Counts requests of every kind, so it also rules out a retry or a sign-in attempt after the
    // failed check.
    EXPECT_EQ(service_.requests().size(), GetParam().echoRequests);
    EXPECT_TRUE(launcher_.launches.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CSkyloftAppNoConnectionTest,
                         ::testing::Values(NoConnectionCase{"ServiceFails", "mode=status500", "wait", 1},
                                           NoConnectionCase{"ServiceErrs", "mode=err", "wait", 1},
                                           NoConnectionCase{"ConnectionCut", "mode=cut", "wait", 1},
                                           NoConnectionCase{"ClosedBeforeTheCheck", "mode=normal", "escape",
                                                            0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CSkyloftAppTest, NoServiceAtAllShowsTheTips) {
    // Port 1 on loopback normally has no listener, so the connection itself fails and the fake
    // service is not involved.
    config_.apiHost = "127.0.0.1:1";
    EXPECT_EQ(run(files(1)), 0);
    EXPECT_EQ(ui_.shown, (Strings{"CConnectDlg", "CLoginFailedDlg:Failed connecting to Flickr!"}));
}

TEST_F(CSkyloftAppTest, FailureInTheMiddleOfTheThirdOfFiveShowsTheCount) {
    // A body well beyond the socket buffers (the client's send buffer grows
    // to 4 MiB on loopback), so the cut comes mid-transfer.
    const Strings paths = files(5, 12 * 1024 * 1024);
    // The failure is armed when the upload window comes up, after sign-in has gone through
    // undisturbed.
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CSkyloftDlg")
            service_.control("failupload=3");
    };
    EXPECT_EQ(run(paths), 0);
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown.back(), "CUploadError:2 of 5 image files uploaded successfully");
    const auto numbers = uploadNumbers();
    ASSERT_EQ(numbers.size(), 2u);
    // "Go to Flickr" shows the two photos that arrived.
    ASSERT_EQ(browserAddresses().size(), 2u);
    EXPECT_EQ(browserAddresses()[1], donePage(numbers[0], numbers[1]));
    // The window shows the third file, then clears the text and closes.
    const Strings& events = ui_.upload.events;
    ASSERT_GE(events.size(), 4u);
    // Positions are counted from the end because the events of the two good files come first.
    EXPECT_EQ(events[events.size() - 4], "text:Uploading image file: 3 of 5");
    EXPECT_EQ(events[events.size() - 2], "text:");
    EXPECT_EQ(events.back(), "close:cancel");
    EXPECT_EQ(ui_.upload.positions.back(), 0);
}

TEST_F(CSkyloftAppTest, CancelledByTheUserShowsNothingMore) {
    // Raised while the second file is under way.
    ui_.onPosition = [](CPhotoUploader& engine, int) {
        // Files are 20000 bytes each and the count runs on from file to file, so 21000 falls
        // shortly after the start of the second.
        if (engine.GetBytesSent() > 21000)
            engine.RequestCancel();
    };
    run(files(3, 20000));
    // rfind with position 0 matches at the very start or not at all. The upload window being last
    // means that no error dialog followed the cancel.
    EXPECT_EQ(ui_.shown.back().rfind("CSkyloftDlg:", 0), 0u);
    EXPECT_EQ(uploadNumbers().size(), 1u);
    EXPECT_EQ(ui_.upload.events.back(), "close:cancel");
    EXPECT_EQ(countRequests("flickr.photos.getInfo"), 0u);
}

TEST_F(CSkyloftAppTest, FileThatVanishedBeforeItsTurnStopsTheRun) {
    const Strings paths = files(3);
    // The file must exist when the list is built, or it would be dropped there and not counted.
    // Removed at this point it still counts in the 3, its turn fails, and the third file is not
    // tried.
    ui_.onShow = [&](const std::string& dialog) {
        if (dialog == "CSkyloftDlg")
            std::filesystem::remove(paths[1]);
    };
    // One photo did arrive, but "ok" declines the page, so no times are asked for.
    ui_.answers["CUploadError"] = {"ok"};
    run(paths);
    EXPECT_EQ(ui_.shown.back(), "CUploadError:1 of 3 image files uploaded successfully");
    EXPECT_EQ(countRequests("flickr.photos.getInfo"), 0u);
}

TEST_F(CSkyloftAppTest, UnopenableArgumentsAreDroppedAndPathsTwiceGoTwice) {
    const std::string odd = writeFile("bl ank ünï €.dat", "payload");
    // Four of the six cannot be opened as files: a missing file, the directory itself and two
    // names that were not created. The remaining two are the same path, and both entries are kept.
    const Strings paths = {dir_.file("missing.jpg"), odd, dir_.str(), odd, dir_.file("Program"),
                           dir_.file("Files/x")};
    ui_.answers["CUploadFinish"] = {"ok"};
    run(paths);
    EXPECT_EQ(ui_.shown.back(), "CUploadFinish");
    const auto numbers = uploadNumbers();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(uploadMeta(numbers[0], "filename"), odd);
    EXPECT_EQ(uploadMeta(numbers[1], "filename"), odd);
    EXPECT_EQ(service_.stored("upload-" + std::to_string(numbers[1]) + ".data"), "payload");
}

TEST_F(CSkyloftAppTest, WithoutFilesTheWindowClosesAtOnceAndTheFinishShows) {
    run({dir_.file("nothing-here.jpg")});
    // An empty list does not cut the flow short: the connection check and sign-in still run before
    // the window opens and closes.
    EXPECT_EQ(ui_.shown, (Strings{"CConnectDlg", "CAuthDlg", "CConfirmAuth", kSignedIn,
                                  "CSkyloftDlg:Total bytes to send: 0.00 MB", "CUploadFinish"}));
    EXPECT_EQ(ui_.upload.events, (Strings{"text:Images uploaded succesfully!", "close:ok"}));
    // "Go to Flickr" without photos does nothing.
    EXPECT_EQ(countRequests("flickr.photos.getInfo"), 0u);
    EXPECT_EQ(browserAddresses().size(), 1u);
}

TEST_F(CSkyloftAppTest, OnePhotoAsksForItsTimeTwice) {
    run(files(1));
    const auto numbers = uploadNumbers();
    ASSERT_EQ(numbers.size(), 1u);
    // The one photo is both first and last, and its time is requested for each end of the range.
    EXPECT_EQ(countRequests("flickr.photos.getInfo"), 2u);
    EXPECT_EQ(browserAddresses().back(), donePage(numbers[0], numbers[0]));
}

struct GetInfoCase {
    const char* name;
    const char* control;
    Strings messageStarts; ///< each message's first characters
};

class CSkyloftAppGetInfoTest : public CSkyloftAppTest, public ::testing::WithParamInterface<GetInfoCase> {};

TEST_P(CSkyloftAppGetInfoTest, PageIsNotOpenedWhenATimeIsMissing) {
    // The mode changes when the finish dialog appears, so the uploads succeed and just the getInfo
    // calls meet the failure.
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CUploadFinish")
            service_.control(GetParam().control);
    };
    run(files(2));
    EXPECT_EQ(browserAddresses().size(), 1u); // the authorization page only
    Strings starts;
    for (const auto& message : ui_.messages.messages) {
        EXPECT_EQ(message.caption, "Lumetra Pro - Upload to Flickr");
        EXPECT_EQ(message.icon, platform::MessageIcon::Error);
        // Both sides are cut to 40 characters, since a message may hold a whole answer. The prefix
        // up to "Http" takes 27, so "Http error:404" is compared as far as "Http error:40".
        starts.push_back(message.text.substr(0, 40));
    }
    Strings expected;
    for (const auto& start : GetParam().messageStarts)
        expected.push_back(start.substr(0, 40));
    EXPECT_EQ(starts, expected);
}

// Each failed question gives one message for a service or HTTP error. In "badcode" the code counts
// as 0, so the call succeeds and the search for the photo element fails instead. That gives two
// messages per question, the complaint and the raw answer, hence four for two photos.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSkyloftAppGetInfoTest,
    ::testing::Values(
        GetInfoCase{"ServiceError",
                    "mode=err",
                    {"Method 'getInfo' method.\r\n Service currently unavailable",
                     "Method 'getInfo' method.\r\n Service currently unavailable"}},
        GetInfoCase{
            "HttpError",
            "mode=status404",
            {"Method 'getInfo' method.\r\n Http error:404", "Method 'getInfo' method.\r\n Http error:404"}},
        GetInfoCase{"NoPhotoElement",
                    "mode=badcode",
                    {"No photo tag in xml document", "<?xml version=\"1.0\"?>\n<rsp stat=\"fail\">\n",
                     "No photo tag in xml document", "<?xml version=\"1.0\"?>\n<rsp stat=\"fail\">\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CSkyloftAppTest, GetInfoAnswerThatIsNoXmlShowsTheClientsError) {
    // The REST call itself rejects an answer that is no XML, so the user
    // sees why, once per photo asked about.
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CUploadFinish")
            service_.control("mode=malformed");
    };
    run(files(1));
    EXPECT_EQ(browserAddresses().size(), 1u);
    // One photo stands for both ends of the range, so the same failure is reported twice.
    ASSERT_EQ(ui_.messages.messages.size(), 2u);
    EXPECT_EQ(ui_.messages.messages[0].text.rfind("Method 'getInfo' method.\r\n Cannot load xml :", 0), 0u);
}

} // namespace
