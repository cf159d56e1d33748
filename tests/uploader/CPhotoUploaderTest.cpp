/*
 * Runs the uploader against a fake photo service and compares what the service stored with what
 * the uploader reported. The fixture signs in first, then each test writes files, builds an
 * uploader over their paths and calls UploadPhoto, with a recorder standing in for the progress
 * display. Request tests compare stored bodies and headers, failure tests switch the service into
 * a faulty mode, and the last tests steer a worker thread through Hold, Release and RequestCancel.
 * An uploader carries its byte count, photo identifiers and cancel request from one upload to the
 * next.
 */
#include "uploader/CPhotoUploader.h"

#include "FakePhotoService.h"
#include "TempDir.h"
#include "uploader/AuthCalls.h"
#include "uploader/MakeApiSig.h"
#include "uploader/OAuthCalls.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using testing_support::FakePhotoService;

// The boundary announced in the Content-Type header has eight dashes; multipart puts two more in
// front of it in the body, which makes the ten here.
const std::string kDelimiter = "----------7d44e178b0434";

// Records the progress calls in order. A new range starts a new upload and clears the positions,
// while ranges and texts pile up over the recorder's life.
struct RecordingProgress : tessaport::UploadProgress {
    void SetRange(int lower, int upper) override {
        ranges.emplace_back(lower, upper);
        positions.clear();
    }
    void SetPosition(int position) override {
        positions.push_back(position);
        if (onPosition)
            onPosition(position);
    }
    void SetCompletedText(const std::string& text) override { texts.push_back(text); }

    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions; ///< of the current upload
    std::vector<std::string> texts;
    // Called from inside SetPosition, so a test can act at an exact point of a running upload.
    std::function<void(int)> onPosition;
};

// The size is also the seed, so the same size and prefix give the same bytes again and a test can
// rebuild a file's content instead of keeping it. The prefix counts towards the size: 3000 bytes
// with a 3-byte prefix hold 2997 random ones, and a prefix longer than the size is cut.
std::string randomBytes(std::size_t size, std::string prefix = {}) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes = std::move(prefix);
    while (bytes.size() < size)
        bytes.push_back(static_cast<char>(random() & 0xff));
    bytes.resize(size);
    return bytes;
}

class CPhotoUploaderTest : public ::testing::Test {
protected:
    // The frob has to be fetched before the token, as both calls pass their result on through
    // auth_. A failed ASSERT here keeps the test body from running. After these calls the first
    // upload of a test is stored as number 3, which is why the tests read upload-3.
    void SetUp() override {
        ASSERT_TRUE(service_.running()) << "the fake photo service did not start";
        ASSERT_TRUE(RequestFrob(auth_, service_.config()));
        ASSERT_TRUE(RequestToken(auth_, service_.config()));
        ASSERT_FALSE(auth_.token.empty());
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = files_.file(name);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::unique_ptr<CPhotoUploader> engine(const std::vector<std::string>& paths,
                                           const tessaport::Config* config = nullptr) {
        auto made = std::make_unique<CPhotoUploader>(config ? *config : service_.config(), paths);
        // Hands over a pointer to the fixture's auth_, which therefore has to outlive the
        // uploader; a test can still change the token after this call.
        made->SetAuthInfo(&auth_);
        return made;
    }

    // The body exactly as the service's upload contract lays it out.
    std::string expectedBody(const std::string& path, const std::string& type,
                             const std::string& bytes) const {
        const std::string key = FakePhotoService::kApiKey;
        // The signed text is the secret followed by each field name and its value, without
        // separators and in alphabetical order. The photo part is not signed.
        const std::string sig =
            MakeApiSig(std::string(FakePhotoService::kSecret) + "api_key" + key + "auth_token" + auth_.token);
        // Compared byte for byte, so the spacing matters: the three text fields have no space
        // after "Content-Disposition:", the photo part has one, and nothing follows the closing
        // dashes.
        return kDelimiter + "\r\nContent-Disposition:form-data;name=\"api_key\"\r\n\r\n" + key + "\r\n" +
               kDelimiter + "\r\nContent-Disposition:form-data;name=\"auth_token\"\r\n\r\n" + auth_.token +
               "\r\n" + kDelimiter + "\r\nContent-Disposition:form-data;name=\"api_sig\"\r\n\r\n" + sig +
               "\r\n" + kDelimiter + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" +
               path + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n" + kDelimiter + "--";
    }

    // Has to stay above service_, which is built from its path: members are constructed in order
    // of declaration and destroyed in reverse, so the directory also outlives the service.
    testing_support::TempDir store_;
    testing_support::TempDir files_;
    FakePhotoService service_{store_.str()};
    CAuthInfo auth_;
};

TEST_F(CPhotoUploaderTest, ListsTheOpenableFilesInOrder) {
    const std::string a = writeFile("a.jpg", "abc");
    const std::string b = writeFile("b.jpg", "");
    std::filesystem::create_directory(files_.file("folder"));
    // A FIFO would block the open: it is no file to upload.
    ASSERT_EQ(::mkfifo(files_.file("fifo.jpg").c_str(), 0600), 0);
    const auto uploader = engine(
        {a, files_.file("missing.jpg"), files_.file("folder"), files_.file("fifo.jpg"), "/dev/zero", a, b});
    EXPECT_EQ(uploader->GetFileList(), (std::vector<std::string>{a, a, b}));
    // A path given twice is listed and counted twice: 3 + 3 + 0 = 6 bytes. The missing file, the
    // folder, the FIFO and the device add nothing.
    EXPECT_EQ(uploader->GetTotalBytes(), 6u);
    EXPECT_EQ(uploader->GetBytesSent(), 0u);
}

TEST_F(CPhotoUploaderTest, SendsTheFileUnchangedInTheDocumentedRequest) {
    // The PNG signature contains CR LF and a lone LF, so any newline translation on the way would
    // show up in the comparison.
    const std::string bytes = randomBytes(5000, "\x89PNG\r\n\x1a\n");
    const std::string path = writeFile("photo one.png", bytes);
    const auto uploader = engine({path});
    RecordingProgress progress;
    ASSERT_TRUE(uploader->UploadPhoto(path, progress)) << uploader->GetClient().GetErrorText();

    ASSERT_EQ(uploader->GetPhotoIds().size(), 1u);
    EXPECT_EQ(service_.stored("upload-3.data"), bytes);
    const std::string body = expectedBody(path, "image/png", bytes);
    EXPECT_EQ(service_.stored("upload-3.body"), body);

    const std::string head = service_.stored("upload-3.headers");
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // "starts with" test.
    EXPECT_EQ(head.rfind("POST /services/upload/ HTTP/1.0\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nContent-Type:multipart/form-data;boundary=--------7d44e178b0434\r\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(service_.port()) + "\r\n"), std::string::npos)
        << head;
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos)
        << head;
    // One blank line ends the head; none inside it.
    EXPECT_EQ(head.find("\r\n\r\n"), head.size() - 4) << head;
    // An Expect header would ask the service for an interim reply before the body is sent.
    EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;

    // The service knows the photo now.
    const std::string id = uploader->GetPhotoIds()[0];
    CRestClient client(service_.config());
    const std::string sig =
        MakeApiSig(std::string(FakePhotoService::kSecret) + "api_key" + FakePhotoService::kApiKey +
                   "auth_token" + auth_.token + "methodflickr.photos.getInfophoto_id" + id);
    ASSERT_TRUE(client.RestGet(
        "/services/rest/?method=flickr.photos.getInfo&api_key=" + std::string(FakePhotoService::kApiKey) +
        "&photo_id=" + id + "&auth_token=" + auth_.token + "&api_sig=" + sig));
    EXPECT_NE(client.GetAnswerText().find("posted=\"1700000003\""), std::string::npos)
        << client.GetAnswerText();
}

TEST_F(CPhotoUploaderTest, OAuthUploadGoesToTheUploadHostSignedOverItsFieldsOnly) {
    const auto oauth = service_.oauthConfig();
    // Separate from the fixture's auth_, whose token comes from the older sign-in. The steps
    // depend on each other: temporary credentials, then the user's approval in the browser page,
    // then the code from that page exchanged for the access token.
    CAuthInfo info;
    tessaport::TemporaryCredentials temporary;
    ASSERT_TRUE(tessaport::RequestTemporaryCredentials(oauth, "oob", temporary).ok);
    const auto page = testing_support::Browse(tessaport::AuthorizationAddress(oauth, temporary), true).body;
    // The 6 skips the length of "<code>", so start points at the first character of the code.
    const auto start = page.find("<code>") + 6;
    ASSERT_TRUE(tessaport::RequestAccessToken(oauth, temporary,
                                              page.substr(start, page.find("</code>") - start), info)
                    .ok);

    std::vector<std::string> paths;
    // The sizes 3000, 6000 and 9000 also give different random content, so files sent in the wrong
    // order would be noticed.
    for (int i = 1; i <= 3; ++i)
        paths.push_back(
            writeFile("photo " + std::to_string(i) + ".jpg", randomBytes(3000 * i, "\xff\xd8\xff")));
    auto uploader = std::make_unique<CPhotoUploader>(oauth, paths);
    uploader->SetAuthInfo(&info);
    RecordingProgress progress;
    for (const auto& path : paths)
        ASSERT_TRUE(uploader->UploadPhoto(path, progress)) << uploader->GetClient().GetErrorText();
    ASSERT_EQ(uploader->GetPhotoIds().size(), 3u);
    EXPECT_TRUE(service_.refused().empty());

    // The upload number is what remains of the identifier after subtracting the base: 4000000005
    // would lead to upload-5. The base does not fit a 32-bit int, hence the long long arithmetic.
    for (int i = 0; i < 3; ++i) {
        // The service numbers its uploads within the photo identifiers.
        const std::string n = std::to_string(std::stoll(uploader->GetPhotoIds()[i]) - 4000000000LL);
        // Rebuilds the file from its size. Comparing inside EXPECT_TRUE keeps a mismatch from
        // printing thousands of raw bytes.
        EXPECT_TRUE(service_.stored("upload-" + n + ".data") == randomBytes(3000 * (i + 1), "\xff\xd8\xff"));
        const std::string meta = service_.stored("upload-" + n + ".meta");
        // The host name tells the two addresses apart: OAuth uploads go to localhost, while the
        // request in the test above names 127.0.0.1.
        EXPECT_NE(meta.find("host=localhost:" + std::to_string(service_.port())), std::string::npos) << meta;
        const std::string body = service_.stored("upload-" + n + ".body");
        for (const char* field : {"oauth_consumer_key", "oauth_nonce", "oauth_signature_method",
                                  "oauth_timestamp", "oauth_token", "oauth_version", "oauth_signature"})
            EXPECT_NE(body.find("Content-Disposition:form-data;name=\"" + std::string(field) + "\"\r\n"),
                      std::string::npos)
                << field;
        // Neither secret, nor the legacy fields.
        EXPECT_EQ(body.find(oauth.sharedSecret), std::string::npos);
        EXPECT_EQ(body.find(info.tokenSecret), std::string::npos);
        EXPECT_EQ(body.find("name=\"api_sig\""), std::string::npos);
    }

    // A token the service no longer knows is refused.
    ASSERT_TRUE(service_.control("mode=revoke"));
    // The same uploader and file worked a moment ago, so the revoked token is the only thing that
    // changed.
    EXPECT_FALSE(uploader->UploadPhoto(paths[0], progress));
    EXPECT_EQ(uploader->GetClient().GetErrorCode(), 98);
    EXPECT_EQ(service_.refused().back(), "/services/upload/\ttoken_rejected");
}

TEST_F(CPhotoUploaderTest, SendsAnEmptyFile) {
    const std::string path = writeFile("empty.jpg", "");
    const auto uploader = engine({path});
    RecordingProgress progress;
    ASSERT_TRUE(uploader->UploadPhoto(path, progress));
    EXPECT_EQ(uploader->GetPhotoIds().size(), 1u);
    // Tells a photo stored with no bytes apart from one that was not stored at all.
    EXPECT_TRUE(service_.hasStored("upload-3.data"));
    EXPECT_EQ(service_.stored("upload-3.data"), "");
    EXPECT_EQ(service_.stored("upload-3.body"), expectedBody(path, "application/octet-stream", ""));
    // The total of the file sizes is 0 here, so the percentage cannot come from a plain division
    // by it, yet the last text must still say 100%.
    EXPECT_EQ(progress.texts.back(), "Completed: 100%");
}

// Names and contents disagree on purpose: a.png holds JPEG bytes and must be declared image/jpeg,
// so the type has to come from the content. Content that is not recognised falls back to
// application/octet-stream.
TEST_F(CPhotoUploaderTest, DeclaresEachFilesRealType) {
    // Strings with zero bytes are built with an explicit length, because a plain literal would end
    // at the first zero. The BMP entry is 2 + 12 bytes of file header and 4 + 36 bytes of info
    // header, 54 in all.
    const struct {
        const char* name;
        std::string bytes;
        const char* type;
    } files[] = {
        {"a.png", std::string("\xff\xd8\xff\xe0", 4) + "JFIF", "image/jpeg"},
        {"b.jpg", "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) + std::string(36, '\0'),
         "image/bmp"},
        {"c.jpg", std::string("II*\0\x08\0\0\0", 8), "image/tiff"},
        {"d.jpg", "not a picture", "application/octet-stream"},
    };
    std::vector<std::string> paths;
    for (const auto& f : files)
        paths.push_back(writeFile(f.name, f.bytes));
    const auto uploader = engine(paths);
    RecordingProgress progress;
    int upload = 3;
    for (std::size_t i = 0; i < paths.size(); ++i, ++upload) {
        ASSERT_TRUE(uploader->UploadPhoto(paths[i], progress)) << files[i].name;
        // The line end in the searched text makes the whole type match, not just its beginning.
        EXPECT_NE(service_.stored("upload-" + std::to_string(upload) + ".meta")
                      .find(std::string("content_type=") + files[i].type + "\n"),
                  std::string::npos)
            << files[i].name;
    }
    EXPECT_EQ(uploader->GetPhotoIds().size(), paths.size());
}

TEST_F(CPhotoUploaderTest, FileNameCannotWriteItsOwnParts) {
    // Unescaped, the quote would end the filename value and the line break would start a header
    // line of its own. The quote, CR and LF must arrive as %22, %0D and %0A, while the colon and
    // the space stay as they are.
    const std::string path = writeFile("a\"b\r\nContent-Type: text-html.jpg", "\xff\xd8\xff");
    const auto uploader = engine({path});
    RecordingProgress progress;
    ASSERT_TRUE(uploader->UploadPhoto(path, progress)) << uploader->GetClient().GetErrorText();
    const std::string meta = service_.stored("upload-3.meta");
    EXPECT_NE(meta.find("filename=" + files_.file("a%22b%0D%0AContent-Type: text-html.jpg") + "\n"),
              std::string::npos)
        << meta;
    // The type still follows the JPEG bytes, not the text inside the name.
    EXPECT_NE(meta.find("content_type=image/jpeg\n"), std::string::npos) << meta;
}

// One way for the service to fail, with the error and the final bar position the uploader has to
// report for it.
struct FailureCase {
    const char* control;
    std::size_t fileBytes;
    std::string errorText;
    int errorCode;
    int lastPosition; ///< -1: the bar's end
};

TEST_F(CPhotoUploaderTest, AFailedUploadReturnsFalseAndKeepsNoIdentifier) {
    // In the first four cases the whole body is sent and the answer is what fails, so the bar has
    // reached its end. In the cut case sending itself breaks off, so the bar goes back to 0 and
    // there is neither an error text nor a code. Only the service's own error reply brings a code,
    // 105.
    const FailureCase cases[] = {
        {"mode=err", 3000, "Service currently unavailable", 105, -1},
        {"mode=status404", 3000, "Http error:404", 0, -1},
        {"mode=status500", 3000, "Http error:500", 0, -1},
        {"mode=malformed", 3000, "Cannot load xml :<rsp stat=\"ok\"><frob>unclosed</rsp", 0, -1},
        // Cut after 4 KiB of a body too big for the socket buffers.
        {"mode=cut&length=4096", 32 * 1024 * 1024, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string path = writeFile("f.jpg", randomBytes(c.fileBytes, "\xff\xd8\xff"));
        const auto uploader = engine({path});
        ASSERT_TRUE(service_.control(c.control));
        RecordingProgress progress;
        EXPECT_FALSE(uploader->UploadPhoto(path, progress));
        EXPECT_TRUE(uploader->GetPhotoIds().empty());
        EXPECT_FALSE(uploader->IsCancelled());
        EXPECT_EQ(uploader->GetClient().GetErrorText(), c.errorText);
        EXPECT_EQ(uploader->GetClient().GetErrorCode(), c.errorCode);
        // Fatal on purpose: calling back() on an empty vector is undefined.
        ASSERT_FALSE(progress.positions.empty());
        EXPECT_EQ(progress.positions.back(),
                  c.lastPosition < 0 ? progress.ranges.back().second : c.lastPosition);
    }
    EXPECT_FALSE(service_.hasStored("upload-3.data"));
}

TEST_F(CPhotoUploaderTest, UnknownTokenIsRefused) {
    const std::string path = writeFile("f.jpg", "\xff\xd8\xff");
    const auto uploader = engine({path});
    // Changed after the uploader was given auth_, so the refusal also shows that the token is read
    // when uploading.
    auth_.token = "72157-not-issued";
    RecordingProgress progress;
    EXPECT_FALSE(uploader->UploadPhoto(path, progress));
    EXPECT_EQ(uploader->GetClient().GetErrorCode(), 98);
}

TEST_F(CPhotoUploaderTest, StalledServiceTimesOut) {
    const std::string path = writeFile("f.jpg", randomBytes(3000));
    auto config = service_.config();
    // Set on a copy and before the uploader is built, so only this test gets the short timeout.
    config.receiveTimeoutMs = 1000;
    const auto uploader = engine({path}, &config);
    ASSERT_TRUE(service_.control("mode=slow&delay=20"));
    RecordingProgress progress;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(uploader->UploadPhoto(path, progress));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(uploader->GetClient().GetTransportError(), TransportError::TimedOut);
    // The lower bound, a little under the 1000 ms limit, rules out an immediate failure; the upper
    // one leaves room for a slow machine but not for an endless wait.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST_F(CPhotoUploaderTest, VanishedFileFailsWithoutARequest) {
    const std::string path = writeFile("f.jpg", "abc");
    const auto uploader = engine({path});
    // The file was there when the uploader listed it and is gone when the upload starts. The
    // failure must come before anything is sent and before the bar moves.
    std::filesystem::remove(path);
    const auto before = service_.requests().size();
    RecordingProgress progress;
    EXPECT_FALSE(uploader->UploadPhoto(path, progress));
    EXPECT_EQ(service_.requests().size(), before);
    EXPECT_TRUE(progress.positions.empty());
}

TEST_F(CPhotoUploaderTest, CancelIsSeenBeforeTheNextChunk) {
    const std::string path = writeFile("f.jpg", randomBytes(20000));
    const auto uploader = engine({path});
    RecordingProgress progress;
    // Runs on the uploading thread itself, so the cancel request always lands at the same chunk.
    progress.onPosition = [&](int position) {
        if (position == 3 && progress.positions.size() > 1)
            uploader->RequestCancel();
    };
    EXPECT_FALSE(uploader->UploadPhoto(path, progress));
    EXPECT_TRUE(uploader->IsCancelled());
    // The first 1 marks the start of the request, then 1, 2 and 3 follow the chunks sent. The
    // cancel raised at 3 stops the fourth chunk, and the final 0 empties the bar. That leaves 3 *
    // 1024 = 3072 bytes counted.
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 1, 2, 3, 0}));
    EXPECT_EQ(uploader->GetBytesSent(), 3u * 1024);
    EXPECT_TRUE(uploader->GetPhotoIds().empty());
    // The request stays raised: a further upload stops at once.
    RecordingProgress again;
    EXPECT_FALSE(uploader->UploadPhoto(path, again));
    EXPECT_EQ(uploader->GetBytesSent(), 3u * 1024);
}

TEST_F(CPhotoUploaderTest, PercentageCountsTheRunAndTheBarEachRequest) {
    const std::string first = writeFile("1.jpg", randomBytes(3000));
    const std::string second = writeFile("2.jpg", randomBytes(5000));
    const auto uploader = engine({first, second});
    ASSERT_EQ(uploader->GetTotalBytes(), 8000u);

    // Declared outside the loop because the percentage runs on over both files, while the bar's
    // range and positions start afresh with each one.
    std::uint64_t sent = 0;
    std::vector<std::string> expectedTexts;
    for (const auto* path : {&first, &second}) {
        RecordingProgress progress;
        ASSERT_TRUE(uploader->UploadPhoto(*path, progress));
        // Only the length of the body matters here, so filler of the file's size stands in for its
        // content.
        const std::uint64_t length = expectedBody(*path, "application/octet-stream",
                                                  std::string(std::filesystem::file_size(*path), 'x'))
                                         .size();
        // Chunks are rounded up and the range is rounded down. A body of 3600 bytes would take 4
        // chunks under a range of 0 to 3, giving the positions 1, 1, 2, 3, 4, 3.
        const int chunks = static_cast<int>((length + 1023) / 1024);
        ASSERT_EQ(progress.ranges, (std::vector<std::pair<int, int>>{{0, static_cast<int>(length / 1024)}}));
        // 1 when the request starts, then one step per chunk, then the end.
        std::vector<int> positions{1};
        for (int i = 1; i <= chunks; ++i)
            positions.push_back(i);
        positions.push_back(static_cast<int>(length / 1024));
        EXPECT_EQ(progress.positions, positions);

        std::vector<std::string> texts;
        for (std::uint64_t done = 0; done < length;) {
            const std::uint64_t n = std::min<std::uint64_t>(1024, length - done);
            done += n;
            sent += n;
            // Divides all bytes sent by the 8000 bytes of the two files, rounding down: after the
            // first chunk 1024 * 100 / 8000 gives 12%.
            texts.push_back("Completed: " + std::to_string(std::min<std::uint64_t>(100, sent * 100 / 8000)) +
                            "%");
        }
        EXPECT_EQ(progress.texts, texts);
        expectedTexts.insert(expectedTexts.end(), texts.begin(), texts.end());
    }
    EXPECT_EQ(uploader->GetBytesSent(), sent);
    // The multipart text counts as well: 100 shows before the last chunk and
    // never more than 100.
    ASSERT_GE(expectedTexts.size(), 2u);
    EXPECT_EQ(expectedTexts[expectedTexts.size() - 2], "Completed: 100%");
}

TEST_F(CPhotoUploaderTest, HeldWorkerWaitsAtAChunkBoundary) {
    const std::string path = writeFile("f.jpg", randomBytes(5000));
    const auto uploader = engine({path});
    // Held before the thread starts, so not even the first chunk can slip out.
    uploader->Hold();
    RecordingProgress progress;
    bool result = false;
    std::thread worker([&] { result = uploader->UploadPhoto(path, progress); });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(uploader->GetBytesSent(), 0u);
    uploader->Release();
    // The worker writes result and progress without a lock; they may be read only after the join.
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(uploader->GetPhotoIds().size(), 1u);
}

TEST_F(CPhotoUploaderTest, HeldWorkerStopsWhenCancelled) {
    const std::string path = writeFile("f.jpg", randomBytes(5000));
    const auto uploader = engine({path});
    uploader->Hold();
    RecordingProgress progress;
    // Starts as true, so the check for false proves that the worker really returned false.
    bool result = true;
    std::thread worker([&] { result = uploader->UploadPhoto(path, progress); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uploader->RequestCancel();
    // Joined while the hold is still in place: the cancel alone has to wake the worker, otherwise
    // this would block for good.
    worker.join();
    uploader->Release();
    EXPECT_FALSE(result);
    EXPECT_TRUE(uploader->IsCancelled());
    EXPECT_EQ(progress.positions.back(), 0);
}

} // namespace
