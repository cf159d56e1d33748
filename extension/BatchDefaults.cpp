#include "extension/BatchDefaults.h"

#include "platform/registry/RegistryKey.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"

namespace extension {

void loadDialogDefaults(engine::BatchJob& job) {
    const std::string root = settings::LoadLocalizedString(settings::strings::kSettingsRoot);
    if (!platform::RegistryKey::exists(platform::Hive::CurrentUser, root)) {
        // First run: the dialogs start with a custom folder, the default one.
        job.customFolder = settings::GetDefaultOutputFolder();
    }
}

} // namespace extension
