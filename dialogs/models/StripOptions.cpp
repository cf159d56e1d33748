#include "dialogs/models/StripOptions.h"

#include "engine/BatchJob.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"

namespace dialogs {

using namespace settings::strings;

namespace {
constexpr int kFirstRunLevel = 2;
}

StripOptions::StripOptions() {
    // Without a choice of their own the cleaned copies are named apart from
    // the originals.
    output.addSuffix = 1;
}

int StripOptions::levelFromStored(std::uint32_t stored) {
    return stored >= 1 && stored <= 3 ? static_cast<int>(stored) : kFirstRunLevel;
}

bool StripOptions::load() {
    *this = StripOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading()) {
        output.customFolder = settings::GetDefaultOutputFolder();
        return false;
    }
    std::uint32_t stored = kFirstRunLevel;
    reg.readNumber(kValuePersonalDataChoice, stored);
    level = levelFromStored(stored);
    output.loadShared(reg);
    return true;
}

bool StripOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValuePersonalDataChoice, level);
    output.storeShared(reg);
    return true;
}

void StripOptions::applyTo(engine::BatchJob& job) const {
    output.applyTo(job, false);
    // The dialog's choice, not what re-encoding operations leave out.
    job.stripLevel = level;
}

} // namespace dialogs
