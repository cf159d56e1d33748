/*
 * Builds the warning for a selection without pictures from localized strings: one sentence for a
 * single file, otherwise a heading with a list of names, and the text about formats below either.
 * The text is built apart from showing it, so it can be had without a user interface.
 */
#include "hosts/quorvix/NoPictureMessage.h"

#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "settings/StringId.h"

#include <filesystem>

namespace hosts {

namespace strings = settings::strings;

namespace {

std::string nameOf(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    // "photos/" names its folder.
    return name.empty() ? file : name;
}

} // namespace

std::string NoPictureMessage::text(const std::vector<std::string>& files) {
    std::string text;
    if (files.size() == 1) {
        text = settings::formatMessage(settings::LoadLocalizedString(strings::kNoPictureOne), {nameOf(files[0])});
    } else {
        text = settings::LoadLocalizedString(strings::kNoPictureMany) + "\n";
        // With 12 files the first ten are named and the line after them gets the number 2; with
        // exactly ten there is no such line.
        for (std::size_t i = 0; i < files.size() && i < kMaxNamed; ++i)
            text += "\n" + nameOf(files[i]);
        if (files.size() > kMaxNamed)
            text += "\n" + settings::formatMessage(settings::LoadLocalizedString(strings::kNoPictureMore),
                                                   {std::to_string(files.size() - kMaxNamed)});
    }
    return text + "\n\n" + settings::LoadLocalizedString(strings::kNoPictureFormats);
}

void NoPictureMessage::show(platform::UserInterface& ui, const std::vector<std::string>& files) {
    ui.showMessage(text(files), settings::LoadLocalizedString(strings::kNoPictureCaption),
                   platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

} // namespace hosts
