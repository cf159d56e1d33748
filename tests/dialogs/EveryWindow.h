#pragma once
// Every window of the dialogs library, made the way the product makes it,
// for the tests that look at all of them: where each opens, its keyboard
// access and names, its texts in a language pack, and screenshots.

#include "dialogs/caption/CCaption.h"
#include "dialogs/convert/CConvertFormat.h"
#include "dialogs/crop/CPreview.h"
#include "dialogs/effects/CEffects.h"
#include "dialogs/progress/CProgressDlg.h"
#include "dialogs/rename/CRename.h"
#include "dialogs/resize/COptionsDlg.h"
#include "dialogs/rotate/CCRotate.h"
#include "dialogs/strip/CRemovePersonalData.h"
#include "dialogs/summary/CInfo.h"
#include "dialogs/summary/SkipDetailsDlg.h"
#include "engine/BatchRunner.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "settings/SettingsFixture.h"
#include "settings/StringTable.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

/// What a window is made with.
struct WindowContext {
    platform::UserInterface& ui;
    engine::PictureProcessor& processor;
    /// Pictures that exist: the previews and the crop window show them.
    std::vector<std::string> pictures;
    QWidget* owner = nullptr;
};

struct WindowMaker {
    const char* name;
    std::function<std::unique_ptr<QWidget>(WindowContext&)> make;
    friend void PrintTo(const WindowMaker& m, std::ostream* out) { *out << m.name; }
};

/// A processor that does nothing, for the progress window.
class NoWork : public engine::PictureProcessor {
public:
    bool processPicture(engine::BatchJob&, std::size_t) override { return true; }
};

/// A summary with everything a summary can show: skips, notes, details.
inline engine::BatchSummary busySummary() {
    engine::BatchSummary s;
    s.message =
        settings::formatMessage(settings::LoadLocalizedString(settings::strings::kSummaryMessage), 1, 3);
    s.destinationFolder = "/home/ann/Pictures/Lumetra Pro";
    s.errorLog = settings::LoadLocalizedString(settings::strings::kSkipReasons);
    s.notes =
        settings::formatMessage(settings::LoadLocalizedString(settings::strings::kSummaryNotEnlarged), {"2"});
    for (int i = 0; i < 40; ++i)
        s.details.push_back({"/home/ann/Pictures/Holiday 2024/IMG_" + std::to_string(4100 + i) + ".JPG",
                             "could not write /media/cdrom/IMG_" + std::to_string(4100 + i) + ".JPG"});
    return s;
}

/// Pictures for the previews: LUMETRA_SHOT_PICTURES (paths separated by
/// colons) when set, so screenshots show photographs; else two made in
/// `folder`.
inline std::vector<std::string> windowPictures(const std::string& folder) {
    std::vector<std::string> pictures;
    if (const char* list = std::getenv("LUMETRA_SHOT_PICTURES"))
        for (const QString& p : QString::fromUtf8(list).split(':', Qt::SkipEmptyParts))
            pictures.push_back(p.toStdString());
    if (!pictures.empty())
        return pictures;
    for (const char* name : {"first.png", "second.png"}) {
        QImage img(320, 240, QImage::Format_RGB888);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixelColor(x, y, QColor(x * 255 / 320, y * 255 / 240, 120));
        const std::string path = folder + "/" + name;
        img.save(QString::fromStdString(path), "PNG");
        pictures.push_back(path);
    }
    return pictures;
}

/// The Effects dialog opening on the effect `code`, showing its panel.
inline std::unique_ptr<QWidget> effectsWith(WindowContext& c, std::uint32_t code) {
    settings::CMyRegistry reg;
    if (reg.openForWriting())
        reg.writeNumber(settings::strings::kValueEfectsOptions, code);
    return std::make_unique<CEffects>(c.ui, c.pictures, c.owner);
}

/// Writes a language pack that replaces every text by "#" and its number
/// (value names and key paths excepted: they name the settings) and names
/// it in the settings folder `configFolder` as the user's language.
inline void useNumberedPack(const std::string& packFile, const std::string& configFolder) {
    using namespace settings::strings;
    std::string pack = "# every text numbered\n";
    for (const settings::StringTable::Entry& e : settings::StringTable::entries()) {
        const bool namesASetting = e.id == kSettingsRoot ||
                                   (e.id >= kValueOverwrite && e.id <= kLanguageKey) ||
                                   e.id == kValueUseTrash || e.id == kValueKeepFileTimes ||
                                   e.id == kValuePictureMemoryLimit || e.id >= kValueCropAspectPortrait ||
                                   (e.id >= kValueJpegQualityFromSource && e.id <= kValuePersonalDataChoice);
        if (!namesASetting)
            pack += std::to_string(e.id) + "=#" + std::to_string(e.id) + "\n";
    }
    std::filesystem::create_directories(configFolder);
    std::ofstream(packFile, std::ios::trunc) << pack;
    std::ofstream(configFolder + "/HKEY_CURRENT_USER.reg", std::ios::trunc)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n"
        << "\"lang\"=\"" << packFile << "\"\n";
}

inline std::vector<WindowMaker> everyWindow() {
    using P = std::unique_ptr<QWidget>;
    return {
        {"Resize", [](WindowContext& c) -> P { return std::make_unique<COptionsDlg>(c.ui, c.owner); }},
        {"Rotate", [](WindowContext& c) -> P { return std::make_unique<CCRotate>(c.ui, c.owner); }},
        {"Convert", [](WindowContext& c) -> P { return std::make_unique<CConvertFormat>(c.ui, c.owner); }},
        {"Caption",
         [](WindowContext& c) -> P { return std::make_unique<CCaption>(c.ui, c.pictures, c.owner); }},
        {"EffectsGrayscale", [](WindowContext& c) { return effectsWith(c, 1); }},
        {"EffectsInvert", [](WindowContext& c) { return effectsWith(c, 2); }},
        {"EffectsSepia", [](WindowContext& c) { return effectsWith(c, 4); }},
        {"EffectsFlip", [](WindowContext& c) { return effectsWith(c, 8); }},
        {"Crop", [](WindowContext& c) -> P { return std::make_unique<CPreview>(c.pictures, c.ui, c.owner); }},
        {"RemovePersonalData",
         [](WindowContext& c) -> P { return std::make_unique<CRemovePersonalData>(c.ui, c.owner); }},
        {"Rename",
         [](WindowContext& c) -> P {
             std::vector<std::string> pictures;
             for (int i = 0; i < 30; ++i)
                 pictures.push_back("/home/ann/Pictures/IMG_" + std::to_string(4100 + i) + ".JPG");
             return std::make_unique<CRename>(c.ui, pictures, c.owner);
         }},
        {"Progress",
         [](WindowContext& c) -> P {
             return std::make_unique<CProgressDlg>(c.pictures, engine::OperationKind::Resize, c.processor,
                                                   c.ui, nullptr, c.owner);
         }},
        {"Summary",
         [](WindowContext& c) -> P { return std::make_unique<CInfo>(busySummary(), c.ui, c.owner); }},
        {"Details",
         [](WindowContext& c) -> P {
             return std::make_unique<dialogs::SkipDetailsDlg>(busySummary().details, c.owner);
         }},
    };
}

inline std::string windowName(const testing::TestParamInfo<WindowMaker>& info) {
    return info.param.name;
}

/// A throwaway user, pictures for the previews and the window of the test's
/// parameter, made and shown.
class EveryWindowTest : public SettingsFixture, public testing::WithParamInterface<WindowMaker> {
protected:
    platform::ScriptedUserInterface ui;
    NoWork processor;
    std::vector<std::string> pictures = windowPictures(dir.str());

    /// The window over `owner` (may be null), shown and active, the events
    /// of its showing handled.
    std::unique_ptr<QWidget> open(QWidget* owner = nullptr) {
        WindowContext context{ui, processor, pictures, owner};
        std::unique_ptr<QWidget> window = GetParam().make(context);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        return window;
    }
};

} // namespace testing_support
