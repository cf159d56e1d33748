/*
 * Carries the conversion choices from the settings root to the dialog, back again on OK, and into
 * a job. Stored numbers are taken as they are, with no range check, so an unknown format code
 * survives a load and a store. The two lookups tie the format list to those codes, one by code and
 * one by the text on display.
 */
#include "dialogs/models/ConvertOptions.h"

#include "engine/BatchJob.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"

namespace dialogs {

using namespace settings::strings;

bool ConvertOptions::load() {
    *this = ConvertOptions();
    settings::CMyRegistry reg;
    // On a first run only the folder has to be looked up; the other values keep the defaults from
    // the reset above.
    if (!reg.openForReading()) {
        output.customFolder = settings::GetDefaultOutputFolder();
        return false;
    }
    reg.readNumber(kValueConvertInputFormat, inputFormat);
    reg.readNumber(kValueConvertOutputFormat, outputFormat);
    reg.readNumber(kValueConvertSkipFile, skipSameFormat);
    output.loadShared(reg);
    // The size limit has a value name of its own and is read apart from the shared output options;
    // store() keeps the same split.
    output.loadSizeLimit(reg, kValueConvertMaxFileSize);
    return true;
}

bool ConvertOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueConvertInputFormat, inputFormat);
    reg.writeNumber(kValueConvertOutputFormat, outputFormat);
    reg.writeNumber(kValueConvertSkipFile, skipSameFormat);
    output.storeShared(reg);
    output.storeSizeLimit(reg, kValueConvertMaxFileSize);
    return true;
}

void ConvertOptions::applyTo(engine::BatchJob& job) const {
    job.outputFormat = outputFormat;
    job.skipSameFormat = skipSameFormat;
    job.inputFormat = inputFormat;
    output.applyTo(job, true);
}

// The index is the place in the list, not the code: PNG is the fourth entry and gives 3. A kept
// unknown code gives -1, so callers must check before using it as an index.
int ConvertOptions::formatIndex(int code) {
    for (std::size_t i = 0; i < kOutputFormats.size(); ++i)
        if (kOutputFormats[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// Compares with the localized texts, so the text must match an entry exactly in the language in
// use.
std::optional<int> ConvertOptions::formatFromText(std::string_view text) {
    for (const Format& f : kOutputFormats)
        if (settings::LoadLocalizedString(f.text) == text)
            return f.code;
    return std::nullopt;
}

} // namespace dialogs
