/*
 * Runs the upload window with a real engine and the fake service, and checks what it shows, how it
 * closes and how a cancel works. The engine uploads on a worker while the window's event loop
 * runs, so tests act from inside that loop, through a timer hook in execWatched. QuestionUi takes
 * the place of the message box and can inspect the engine while the question is open. Each test
 * keeps the engine alive longer than the window, whose worker uses it.
 */
#include "uploader/dialogs/CSkyloftDlg.h"

#include "UploaderRunFixture.h"
#include "imaging/IS40Files.h"
#include "uploader/AuthCalls.h"
#include "uploader/CPhotoUploader.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using testing_support::UploaderRunFixture;

// Answers the cancel question through `answer`, which may look around first.
class QuestionUi final : public platform::UserInterface {
public:
    struct Question {
        std::string text;
        std::string caption;
        platform::MessageButtons buttons;
        platform::MessageIcon icon;
    };

    platform::Answer showMessage(const std::string& text, const std::string& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override {
        // Recorded before `answer` runs, so the callback already finds its own question in the
        // list.
        questions.push_back({text, caption, buttons, icon});
        // An empty std::function throws when called, hence the check. The default No lets the
        // upload go on.
        return answer ? answer() : platform::Answer::No;
    }
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> pickFile(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t) override { return {}; }
    void beep() override {}
    bool openFolder(const std::string&) override { return false; }
    bool openLink(const std::string&) override { return false; }

    std::function<platform::Answer()> answer;
    std::vector<Question> questions;
};

class CSkyloftDlgTest : public UploaderRunFixture {
protected:
    void SetUp() override {
        UploaderRunFixture::SetUp();
        // Both calls work on the same auth_, the frob first and then the token. This happens in
        // the service's normal mode, before a test changes it.
        ASSERT_TRUE(RequestFrob(auth_, config_));
        ASSERT_TRUE(RequestToken(auth_, config_));
    }

    std::string writePng(const std::string& name, int width, int height) {
        const std::string path = dir_.file(name);
        imaging::Image picture = imaging::Image::rgb(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = picture.row(y) + 3 * x;
                // Multiplying before dividing keeps the integer result from dropping to 0. At x =
                // 399 of 400 it is 101745 / 400 = 254, so the value stays within a byte.
                p[0] = static_cast<std::uint8_t>(255 * x / width);
                p[1] = static_cast<std::uint8_t>(255 * y / height);
                p[2] = 160;
            }
        }
        auto dest = imaging::IS40_OpenFileDest(path);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The destination is closed after a successful write, and closing takes
        // over its ownership.
        EXPECT_TRUE(dest && imaging::IS40_WritePNG(*dest, picture) > 0 &&
                    imaging::IS40_CloseDest(std::move(dest)));
        return path;
    }

    std::unique_ptr<CPhotoUploader> engine(const std::vector<std::string>& paths) {
        auto made = std::make_unique<CPhotoUploader>(config_, paths);
        // The engine gets a pointer to the fixture's auth_, which therefore has to outlive it.
        made->SetAuthInfo(&auth_);
        return made;
    }

    /// exec() with `during` called every few milliseconds while it runs, and
    /// a cancel of the engine should the window not close within a minute.
    int execWatched(CSkyloftDlg& dialog, CPhotoUploader& engine, const std::function<void()>& during = {}) {
        QTimer tick;
        // The timer fires in the event loop that exec() runs, so `during` is called on the
        // window's own thread and may press its buttons directly.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (during)
                during();
        });
        tick.start(2);
        bool watchdogFired = false;
        QTimer::singleShot(60000, &dialog, [&] {
            watchdogFired = true;
            engine.RequestCancel();
            // Release comes after the cancel in case the worker is being held at that moment and
            // could not go on to notice it.
            engine.Release();
        });
        const int result = dialog.exec();
        EXPECT_FALSE(watchdogFired) << "the window did not close by itself";
        // Once exec() has returned the worker must have ended too, or it could still be using the
        // engine.
        EXPECT_FALSE(dialog.WorkerRunning());
        return result;
    }

    CAuthInfo auth_;
    QuestionUi questionUi_;
};

TEST_F(CSkyloftDlgTest, UploadsEveryFileShowingThumbnailsAndClosesWithOk) {
    auto uploader =
        engine({writePng("a.png", 400, 300), writeFile("b.txt", "text"), writePng("c.png", 30, 20)});
    CSkyloftDlg dialog(*uploader, &questionUi_);
    EXPECT_EQ(dialog.windowTitle(), "Lumetra Pro - Upload to Flickr");
    EXPECT_EQ(dialog.TotalText(), "Total bytes to send: 0.00 MB");
    EXPECT_EQ(dialog.UploadingText(), "Uploading image file:");
    EXPECT_EQ(dialog.CompletedText(), "Completed:");

    // Every change the window shows is recorded as it happens, however
    // briefly it stays on screen.
    QList<QSize> thumbnailSizes;
    QStringList texts;
    // Connected before exec(), so the first picture is not missed. A null image is stored as an
    // empty QSize, which makes a cleared thumbnail comparable as well.
    QObject::connect(&dialog, &CSkyloftDlg::ThumbnailShown, [&](const QImage& thumbnail) {
        thumbnailSizes << (thumbnail.isNull() ? QSize() : thumbnail.size());
        // When the variable names a folder, the window is saved as a picture at its first
        // thumbnail. Without it the test does the same checks and writes nothing.
        if (const char* folder = std::getenv("TESSAPORT_SHOTS_DIR"); folder && thumbnailSizes.size() == 1)
            dialog.grab().save(QString::fromUtf8(folder) + "/CSkyloftDlg-running.png");
    });
    QObject::connect(&dialog, &CSkyloftDlg::UploadingTextShown, [&](const QString& text) { texts << text; });
    const int result = execWatched(dialog, *uploader);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(uploader->GetPhotoIds().size(), 3u);
    const tessaport::BoxSize box = dialog.ThumbnailBox();
    EXPECT_GT(box.width, 50);
    // a.png, then none for the text file, then c.png, then none at the end.
    const QSize full(box.width, box.height);
    // The 400x300 and the 30x20 picture both come out at the size of the box, so the thumbnail's
    // size does not depend on the picture's own size or proportions.
    EXPECT_EQ(thumbnailSizes, (QList<QSize>{full, QSize(), full, QSize()}));
    EXPECT_TRUE(dialog.Thumbnail().isNull());
    EXPECT_EQ(dialog.UploadingText(), "Images uploaded succesfully!");
    EXPECT_EQ(dialog.CompletedText(), "Completed: 100%");
    EXPECT_EQ(dialog.BarValue(), dialog.BarMaximum());
    EXPECT_EQ(texts, (QStringList{"Uploading image file: 1 of 3", "Uploading image file: 2 of 3",
                                  "Uploading image file: 3 of 3", "Images uploaded succesfully!"}));
    EXPECT_TRUE(questionUi_.questions.empty());
}

TEST_F(CSkyloftDlgTest, EmptyListClosesAtOnceWithOk) {
    // The missing file is dropped from the list, and a run with nothing to send counts as a
    // success.
    auto uploader = engine({dir_.file("gone.png")});
    CSkyloftDlg dialog(*uploader, &questionUi_);
    EXPECT_EQ(execWatched(dialog, *uploader), QDialog::Accepted);
    EXPECT_EQ(dialog.UploadingText(), "Images uploaded succesfully!");
}

TEST_F(CSkyloftDlgTest, RejectedUploadClosesWithCancel) {
    ASSERT_TRUE(service_.control("mode=err"));
    auto uploader = engine({writePng("a.png", 64, 48), writePng("b.png", 64, 48)});
    CSkyloftDlg dialog(*uploader, &questionUi_);
    EXPECT_EQ(execWatched(dialog, *uploader), QDialog::Rejected);
    EXPECT_EQ(dialog.UploadingText(), "");
    EXPECT_TRUE(dialog.Thumbnail().isNull());
    // A refused upload and a cancel by the user both close the window with Rejected. IsCancelled
    // tells them apart.
    EXPECT_FALSE(uploader->IsCancelled());
}

class CSkyloftDlgCancelTest : public CSkyloftDlgTest {
protected:
    void SetUp() override {
        CSkyloftDlgTest::SetUp();
        // Large enough that the question comes while chunks are still going out.
        uploader_ = engine({writeFile("big.bin", std::string(24 * 1024 * 1024, 'x'))});
    }

    /// Asks the question through `ask` once the bar has moved.
    std::function<void()> askOnceUnderWay(CSkyloftDlg& dialog, std::function<void()> ask) {
        // std::function copies what it holds, so the flag sits behind a shared_ptr and all copies
        // see the same one. The dialog is held by reference and must outlive the returned
        // function.
        return [&dialog, ask, asked = std::make_shared<bool>(false)] {
            // The flag is set before ask() is called, because ask() may run a nested event loop in
            // which the timer fires again.
            if (!*asked && dialog.BarValue() > 2) {
                *asked = true;
                ask();
            }
        };
    }

    // Belongs to the fixture, so it is still there when a test's local dialog is destroyed and its
    // worker stopped.
    std::unique_ptr<CPhotoUploader> uploader_;
};

TEST_F(CSkyloftDlgCancelTest, QuestionHoldsTheWorkerAndNoLetsItGoOn) {
    CSkyloftDlg dialog(*uploader_, &questionUi_);
    std::uint64_t atQuestion = 0;
    std::uint64_t afterWait = 0;
    questionUi_.answer = [&] {
        atQuestion = uploader_->GetBytesSent();
        // qWait keeps the event loop turning for 400 ms. A worker that was not held would send far
        // more than one chunk in that time.
        QTest::qWait(400);
        afterWait = uploader_->GetBytesSent();
        return platform::Answer::No;
    };
    const int result =
        execWatched(dialog, *uploader_, askOnceUnderWay(dialog, [&] { dialog.PressCancel(); }));
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(questionUi_.questions.size(), 1u);
    const auto& question = questionUi_.questions[0];
    EXPECT_EQ(question.text, "Are you sure want to cancel uploading?");
    EXPECT_EQ(question.caption, "Lumetra Pro - Upload to Flickr");
    EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(question.icon, platform::MessageIcon::Information);
    // At most the chunk under way when the question came goes out meanwhile.
    EXPECT_LE(afterWait - atQuestion, 1024u);
    EXPECT_EQ(uploader_->GetPhotoIds().size(), 1u);
    EXPECT_FALSE(uploader_->IsCancelled());
}

TEST_F(CSkyloftDlgCancelTest, YesStopsTheRunAndFurtherCancelsDoNothing) {
    CSkyloftDlg dialog(*uploader_, &questionUi_);
    questionUi_.answer = [] { return platform::Answer::Yes; };
    const int result = execWatched(dialog, *uploader_, askOnceUnderWay(dialog, [&] {
                                       dialog.PressCancel();
                                       // The window has let go of its worker by the time
                                       // PressCancel returns from a Yes. The calls below then find
                                       // nothing left to cancel and ask no second question.
                                       EXPECT_FALSE(dialog.HasWorker());
                                       dialog.PressCancel();
                                       dialog.reject();
                                       // Even now close() is refused. The window ends through its
                                       // own path, and exec() returns Rejected.
                                       EXPECT_FALSE(dialog.close());
                                   }));
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(questionUi_.questions.size(), 1u);
    EXPECT_TRUE(uploader_->IsCancelled());
    EXPECT_TRUE(uploader_->GetPhotoIds().empty());
}

TEST_F(CSkyloftDlgCancelTest, EscapeAndCloseBoxAskInsteadOfClosingAndEnterDoesNothing) {
    CSkyloftDlg dialog(*uploader_, &questionUi_);
    const int result = execWatched(dialog, *uploader_, askOnceUnderWay(dialog, [&] {
                                       // QDialog by default hands Enter to its default button,
                                       // which could press something during an upload. Here both
                                       // keys must be swallowed without a question.
                                       QTest::keyClick(&dialog, Qt::Key_Return);
                                       QTest::keyClick(&dialog, Qt::Key_Enter);
                                       EXPECT_TRUE(questionUi_.questions.empty());
                                       // No answer is scripted, so each question gets No. Escape
                                       // and the close box therefore each ask once, leave the
                                       // window open and let the upload finish.
                                       QTest::keyClick(&dialog, Qt::Key_Escape);
                                       EXPECT_EQ(questionUi_.questions.size(), 1u);
                                       EXPECT_FALSE(dialog.close());
                                       EXPECT_EQ(questionUi_.questions.size(), 2u);
                                       EXPECT_TRUE(dialog.isVisible());
                                   }));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(uploader_->GetPhotoIds().size(), 1u);
}

TEST_F(CSkyloftDlgCancelTest, WindowGoneWhileTheWorkerRunsStopsAndJoinsIt) {
    auto dialog = std::make_unique<CSkyloftDlg>(*uploader_, &questionUi_);
    // show() returns at once, unlike exec(), which leaves the test free to destroy the window
    // while the worker is busy.
    dialog->show();
    // Waits for the bar to pass 2, but for no more than 3000 rounds of 2 ms, about 6 s, so a stuck
    // upload fails the check below instead of hanging.
    for (int i = 0; i < 3000 && dialog->BarValue() <= 2; ++i)
        QTest::qWait(2);
    EXPECT_TRUE(dialog->WorkerRunning());
    // The destructor has to stop the worker and wait for it, since the worker uses both the window
    // and the engine.
    dialog.reset();
    EXPECT_TRUE(uploader_->CancelRequested());
    // Events the worker posted before it stopped must not reach a dead window.
    QTest::qWait(50);
}

} // namespace
