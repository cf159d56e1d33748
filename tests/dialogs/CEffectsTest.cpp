/*
 * Checks the effects dialog: its effect list, the panel shown for each effect, the before and
 * after views, navigation and the full screen preview. Small pictures are generated in the
 * fixture's directory and handed to CEffects, and the views' pixels are then read back to see
 * which picture and effect are on show. Choosing an effect replaces the panel, whose value flows
 * into dlg.options() and from there to the settings on OK and to a BatchJob. Pointers to a panel
 * therefore hold only until the next choice of effect.
 */
#include "dialogs/effects/CEffects.h"

#include "DialogFixture.h"
#include "dialogs/effects/CFlip.h"
#include "dialogs/effects/CGrayScale.h"
#include "dialogs/effects/CInvert.h"
#include "dialogs/effects/CSepia.h"
#include "dialogs/widgets/ColourSwatch.h"
#include "dialogs/widgets/PictureView.h"
#include "engine/BatchJob.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>

using testing_support::kQualityRadios;

namespace {

// Adds picture making and pixel reading to the shared dialog fixture. Effects are chosen by list
// index: 0 Grayscale, 1 Invert colors, 2 Sepia, 3 Flip.
class CEffectsTest : public testing_support::DialogFixture {
protected:
    /// A picture whose top half is `top` and bottom half `bottom`.
    std::string picture(const char* name, QColor top, QColor bottom = QColor()) {
        // The 40 x 30 size is relied on by the test of the centred view, which works out the
        // picture's corners from it. Without a valid `bottom` the picture keeps one colour; with
        // one, rows 15 to 29 are repainted.
        QImage img(40, 30, QImage::Format_RGB888);
        img.fill(top);
        if (bottom.isValid())
            for (int y = 15; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    img.setPixelColor(x, y, bottom);
        const std::string path = dir.file(name);
        // PNG is lossless, so the colours read back later are those painted here. A failed save is
        // reported in the test that asked for the picture.
        EXPECT_TRUE(img.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    static QComboBox* effects(const QWidget& dlg) { return child<QComboBox>(dlg, "effectList"); }
    static void chooseEffect(const QWidget& dlg, int index) { effects(dlg)->setCurrentIndex(index); }
    // The image returned is what the view displays, grey margin included, and not the picture file
    // itself.
    static const QImage& view(const QWidget& dlg, const char* name) {
        return child<dialogs::PictureView>(dlg, name)->picture();
    }
    /// The colour at a fraction of a view's picture (0.5, 0.5 is its centre).
    static QColor colourAt(const QWidget& dlg, const char* name, double fx, double fy) {
        const QImage& img = view(dlg, name);
        return img.pixelColor(static_cast<int>(img.width() * fx), static_cast<int>(img.height() * fy));
    }
    // Adds up the differences of the three channels and allows less than 24 in total. (250, 5, 5)
    // against pure red differs by 15 and passes; the grey of the margin differs by 470 and fails.
    static bool near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               24;
    }
};

// The margin around a picture, and the whole view when a picture cannot be read. It is compared
// exactly, without the tolerance of near().
const QColor kGrey(0xD7, 0xD7, 0xD7);

} // namespace

TEST_F(CEffectsTest, FirstRunStateAndWhatItsOkStores) {
    CEffects dlg(ui, {picture("a.png", Qt::red)});
    EXPECT_TRUE(dlg.firstRun());
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Effects/Filters");
    QStringList entries;
    for (int i = 0; i < effects(dlg)->count(); ++i)
        entries << effects(dlg)->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Grayscale", "Invert colors", "Sepia", "Flip"}));
    EXPECT_EQ(effects(dlg)->currentText(), "Grayscale");
    // The cast gives null unless the panel really is of this class, so it tests the type and not
    // just that a panel exists.
    EXPECT_TRUE(qobject_cast<CGrayScale*>(dlg.panel()));
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"});
    EXPECT_EQ(checked(dlg, {"sameAsSource", "customFolder", "sameName", "newName"}),
              (std::vector<std::string>{"customFolder", "newName"}));
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_TRUE(allEnabled(dlg, {"previousButton", "nextButton"}, false)) << "one picture";
    EXPECT_FALSE(rootExists()) << "opening never writes";

    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // No value for invert, sepia or flip is expected, since their panels were not shown. The
    // setting is spelled "EfectsOptions", and the tests have to use the same spelling to find it.
    EXPECT_EQ(storedNames(), sorted({"EfectsOptions", "JpegQuality", "Overwrite", "CustomPath", "FileName"}));
    // The stored code is not the list index: entries 0 to 3 are stored as 1, 2, 4 and 8.
    EXPECT_EQ(number("EfectsOptions"), 1);
    EXPECT_EQ(number("JpegQuality"), 75);
    EXPECT_EQ(number("Overwrite"), 0);
    EXPECT_EQ(number("FileName"), 1);
    EXPECT_EQ(text("CustomPath"), defaultFolder());

    engine::BatchJob job;
    dlg.options().applyTo(job);
    EXPECT_EQ(job.effects.effect, engine::kEffectGrayscale);
    EXPECT_EQ(job.customFolder, defaultFolder());
}

TEST_F(CEffectsTest, StoredEffectOpensWithItsPanelAndThePanelsStoredValue) {
    struct Case {
        std::uint32_t code;
        const char* entry;
        const char* panel;
    };
    // The last code, 5, belongs to no single entry, and the dialog falls back to Grayscale for it.
    const Case cases[] = {
        {1, "Grayscale", "CGrayScale"}, {2, "Invert colors", "CInvert"}, {4, "Sepia", "CSepia"},
        {8, "Flip", "CFlip"},           {5, "Grayscale", "CGrayScale"},
    };
    // The mask has one bit per channel: red 1, green 2, blue 4. So 5 ticks red and blue and leaves
    // green clear.
    storeNumber("EfectsInvert", 5);
    storeNumber("EfectsSepia", 0x336699);
    storeNumber("FlipOption", 1);
    for (const Case& c : cases) {
        storeNumber("EfectsOptions", c.code);
        // An empty selection is allowed; the panels and their values work without a picture.
        CEffects dlg(ui, {});
        EXPECT_EQ(effects(dlg)->currentText(), c.entry) << c.code;
        ASSERT_TRUE(dlg.panel());
        EXPECT_STREQ(dlg.panel()->metaObject()->className(), c.panel) << c.code;
        // Each panel shows its stored value and hands it to the dialog at once.
        if (auto* invert = qobject_cast<CInvert*>(dlg.panel())) {
            EXPECT_TRUE(check(*invert, "red")->isChecked());
            EXPECT_FALSE(check(*invert, "green")->isChecked());
            EXPECT_TRUE(check(*invert, "blue")->isChecked());
            EXPECT_EQ(dlg.options().channelMask, 5);
        }
        if (auto* sepia = qobject_cast<CSepia*>(dlg.panel())) {
            EXPECT_EQ(child<dialogs::ColourSwatch>(*sepia, "swatch")->colour(), 0x336699u);
            EXPECT_EQ(dlg.options().mainColour, 0x336699u);
        }
        if (auto* flip = qobject_cast<CFlip*>(dlg.panel())) {
            EXPECT_TRUE(radio(*flip, "flipHorizontal")->isChecked());
            EXPECT_EQ(dlg.options().flipOption, 1);
        }
    }
}

TEST_F(CEffectsTest, AnEffectsPanelIsMadeAnewEachTimeSoItsChangesAreLost) {
    CEffects dlg(ui, {});
    chooseEffect(dlg, 1);
    auto* invert = qobject_cast<CInvert*>(dlg.panel());
    ASSERT_TRUE(invert);
    check(*invert, "red")->click();
    // With nothing stored the mask starts at 7, all three channels. Clicking red takes off its
    // bit, 1, and leaves 6.
    EXPECT_EQ(dlg.options().channelMask, 6);

    chooseEffect(dlg, 3);
    EXPECT_EQ(dlg.options().effect, engine::kEffectFlip);
    EXPECT_EQ(dlg.options().channelMask, 6) << "the dialog keeps the value last shown";
    chooseEffect(dlg, 1);
    // The earlier pointer belonged to a panel that has since been replaced, so it must be fetched
    // again before use.
    invert = qobject_cast<CInvert*>(dlg.panel());
    ASSERT_TRUE(invert);
    EXPECT_TRUE(check(*invert, "red")->isChecked()) << "the new panel starts from the stored mask";
    EXPECT_EQ(dlg.options().channelMask, 7);
    // Counted without running the event loop, so the old panel has to leave the dialog during the
    // change itself. One merely marked for later deletion would still be counted here.
    EXPECT_EQ(dlg.findChildren<CInvert*>().size(), 1u) << "the old panel is gone";
    EXPECT_TRUE(dlg.findChildren<CFlip*>().empty());
}

TEST_F(CEffectsTest, OkStoresTheValuesOfThePanelsThatWereShownOnly) {
    // A mask other than the full 7, so that a needless write of the default would be noticed at
    // the end.
    storeNumber("EfectsInvert", 3);
    CEffects dlg(ui, {});
    chooseEffect(dlg, 2);
    auto* sepia = qobject_cast<CSepia*>(dlg.panel());
    ASSERT_TRUE(sepia);
    // Scripts the colour chooser's answer. It has to be set before the click, which asks for the
    // colour and passes it on to the options at once.
    ui.colourAnswers = {0x112233};
    button(*sepia, "chooseColour")->click();
    EXPECT_EQ(ui.colourStarts, std::vector<std::uint32_t>{0x0080FF})
        << "the chooser starts from the colour shown";
    EXPECT_EQ(dlg.options().mainColour, 0x112233u);
    chooseEffect(dlg, 3);
    radio(*dlg.panel(), "flipHorizontal")->click();
    dlg.accept();
    EXPECT_EQ(number("EfectsOptions"), 8);
    EXPECT_EQ(number("EfectsSepia"), 0x112233);
    EXPECT_EQ(number("FlipOption"), 1);
    EXPECT_EQ(number("EfectsInvert"), 3) << "the invert panel was never shown";
}

TEST_F(CEffectsTest, SepiaDefaultIsStoredAndHandedToTheJob) {
    // A stored colour different from the default gives the default button something to change.
    storeNumber("EfectsSepia", 0x445566);
    CEffects dlg(ui, {});
    chooseEffect(dlg, 2);
    button(*dlg.panel(), "defaultColour")->click();
    EXPECT_EQ(child<dialogs::ColourSwatch>(*dlg.panel(), "swatch")->colour(), 0x0080FFu);
    dlg.accept();
    EXPECT_EQ(number("EfectsSepia"), 0x0080FF);
    engine::BatchJob job;
    dlg.options().applyTo(job);
    EXPECT_EQ(job.effects.effect, engine::kEffectSepia);
    EXPECT_EQ(job.effects.mainColour, 0x0080FFu);
}

TEST_F(CEffectsTest, ViewsShowThePictureFittedAndCentredBeforeAndAfterTheEffect) {
    CEffects dlg(ui, {picture("ud.png", Qt::red, Qt::blue)});
    const QImage& before = view(dlg, "beforeView");
    // Stops here on a null image, since the pixel checks below would have nothing to read.
    ASSERT_FALSE(before.isNull());
    // A 40 x 30 picture is smaller than the view: kept at its size, centred on grey.
    const QPoint at((before.width() - 40) / 2, (before.height() - 30) / 2);
    // The four probes sit on both sides of the picture's edges. In a view 200 wide the picture
    // would cover columns 80 to 119, so 79 and 120 must be grey while 80 and 119 must be picture.
    EXPECT_EQ(before.pixelColor(at.x() - 1, at.y() + 5), kGrey);
    EXPECT_TRUE(near(before.pixelColor(at.x(), at.y()), Qt::red));
    EXPECT_TRUE(near(before.pixelColor(at.x() + 39, at.y() + 29), Qt::blue));
    EXPECT_EQ(before.pixelColor(at.x() + 40, at.y() + 29), kGrey);

    chooseEffect(dlg, 3);
    // This option swaps top and bottom, so the top left corner, red before, must now show the blue
    // of the lower half.
    radio(*dlg.panel(), "flipHorizontal")->click();
    const QImage& after = view(dlg, "afterView");
    EXPECT_TRUE(near(after.pixelColor(at.x(), at.y()), Qt::blue)) << "upside down";
    EXPECT_TRUE(near(before.pixelColor(at.x(), at.y()), Qt::red)) << "the before view stays";

    chooseEffect(dlg, 1);
    // The new invert panel opens with all channels ticked, as nothing is stored. The three clicks
    // take the mask from 7 to 6, 4 and 0, which leaves the picture unchanged.
    for (const char* channel : {"red", "green", "blue"})
        check(*dlg.panel(), channel)->click();
    EXPECT_EQ(view(dlg, "afterView"), view(dlg, "beforeView")) << "no channel inverted";
}

TEST_F(CEffectsTest, NavigationWrapsRoundTheSelection) {
    const std::vector<std::string> files{picture("1.png", Qt::red), picture("2.png", Qt::green),
                                         picture("3.png", Qt::blue)};
    CEffects dlg(ui, files);
    EXPECT_TRUE(allEnabled(dlg, {"previousButton", "nextButton"}, true));
    // Reads the view afresh at each call, so it follows the picture on display after every click.
    const auto centre = [&dlg] { return colourAt(dlg, "beforeView", 0.5, 0.5); };
    EXPECT_TRUE(near(centre(), Qt::red));

    // Each step pairs a button with the index expected after it, starting from 0. The third click
    // runs past the end from 2 to 0, and the fourth goes back from 0 to 2.
    const std::pair<const char*, std::size_t> steps[] = {
        {"nextButton", 1}, {"nextButton", 2}, {"nextButton", 0}, {"previousButton", 2}, {"previousButton", 1},
    };
    // In the order of `files`, so an index from the steps picks the colour that picture was
    // painted in.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const auto& [name, index] : steps) {
        button(dlg, name)->click();
        EXPECT_EQ(dlg.currentIndex(), index) << name;
        EXPECT_TRUE(near(centre(), colours[index])) << name << " to " << index;
    }
}

TEST_F(CEffectsTest, AnUnreadablePictureLeavesBothViewsGrey) {
    const std::string broken = dir.file("broken.jpg");
    // The name ends in .jpg but the content is plain text, so the file exists and still cannot be
    // decoded.
    writeFile(broken, "not a picture");
    CEffects dlg(ui, {broken, picture("ok.png", Qt::red)});
    EXPECT_EQ(colourAt(dlg, "beforeView", 0.5, 0.5), kGrey);
    EXPECT_EQ(colourAt(dlg, "afterView", 0.5, 0.5), kGrey);
    // The failure stays quiet: no message box, and both the next picture and OK remain usable.
    EXPECT_TRUE(ui.messages.empty());
    button(dlg, "nextButton")->click();
    EXPECT_TRUE(near(colourAt(dlg, "beforeView", 0.5, 0.5), Qt::red));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(CEffectsTest, FullScreenPreviewOpensAtTheCurrentPictureOneAtATime) {
    const std::vector<std::string> files{picture("1.png", Qt::red), picture("2.png", Qt::green)};
    CEffects dlg(ui, files);
    dlg.show();
    // Moves off the first picture, so that index 1 in the preview shows it was taken from the
    // dialog and is not just a starting value.
    button(dlg, "nextButton")->click();

    button(dlg, "fullScreenBefore")->click();
    // A QPointer turns null when its object is destroyed, which lets the test see the preview go
    // without touching a dead window.
    QPointer<CFullPreview> first = dlg.fullPreview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode(), CFullPreview::Mode::Before);
    EXPECT_EQ(first->currentIndex(), 1u);

    QTest::mouseDClick(child<QWidget>(dlg, "afterView"), Qt::LeftButton);
    // Lets pending events run before the old preview is looked at, so closing need not be finished
    // inside the double click.
    QApplication::processEvents();
    EXPECT_FALSE(first) << "the earlier one closes";
    QPointer<CFullPreview> second = dlg.fullPreview();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->mode(), CFullPreview::Mode::After);

    chooseEffect(dlg, 2);
    QApplication::processEvents();
    EXPECT_FALSE(second) << "a change of effect closes it";
    EXPECT_EQ(dlg.fullPreview(), nullptr);
}

TEST_F(CEffectsTest, SameAsSourceEmptiesTheFolderAndOkStoresNoFolder) {
    CEffects dlg(ui, {});
    radio(dlg, "sameAsSource")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "");
    EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, false));
    // The default folder returns although the box was emptied, so the dialog must keep it apart
    // from the box's text.
    radio(dlg, "customFolder")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");

    ui.folderAnswers = {dir.str()};
    button(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text().toStdString(), dir.str());
    // A folder has been picked by now, yet with this radio chosen OK must store an empty path, not
    // the picked one.
    radio(dlg, "sameAsSource")->click();
    radio(dlg, "sameName")->click();
    dlg.accept();
    EXPECT_EQ(number("Overwrite"), 1);
    EXPECT_EQ(number("FileName"), 0);
    EXPECT_EQ(text("CustomPath"), "");
}

// The panels differ in height; the dialog gives each the room of the
// largest, so nothing moves under the pointer when the effect changes.
TEST_F(CEffectsTest, LayoutStaysStillWhateverTheEffect) {
    CEffects dlg(ui, {picture("a.png", Qt::red)});
    dlg.show();
    QApplication::processEvents();
    // Positions are mapped to the dialog, so widgets nested at different depths compare alike and
    // the window's place on the screen does not matter.
    const auto layoutNow = [&] {
        std::vector<QRect> places;
        for (const char* name :
             {"beforeView", "afterView", "effectList", "qualityLow", "panelArea", "outputPanel"}) {
            const QWidget* w = child<QWidget>(dlg, name);
            places.emplace_back(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        }
        return places;
    };
    std::vector<std::vector<QRect>> layouts;
    // Effect 0 comes first as the reference and again last, to catch a layout that grows for a
    // larger panel and does not return.
    for (int index : {0, 1, 2, 3, 0}) {
        chooseEffect(dlg, index);
        // Gives the layout a chance to settle; measuring straight after the choice could read the
        // old geometry.
        QApplication::processEvents();
        layouts.push_back(layoutNow());
        EXPECT_GE(child<QWidget>(dlg, "panelArea")->height(), dlg.panel()->sizeHint().height()) << index;
    }
    // Here `i` is the position in the list of rounds, not the effect's index: round 4 is the
    // return to effect 0.
    for (std::size_t i = 1; i < layouts.size(); ++i)
        EXPECT_EQ(layouts[i], layouts[0]) << "effect " << i;
}
