#pragma once
// What the automation methods of the menu object do: run an operation's
// dialog and batch on files another program names, report the file naming
// settings, and read the buttons of "Schema.xml" beside the library. Keeps
// its own picture list, apart from the context menu's, and empties it when
// each call ends. Errors leave the caller's outputs as they were.

#include "extension/ShellExtServices.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
struct BatchJob;
}

namespace extension {

class AutomationServer {
public:
    /// `services` must outlive the server.
    explicit AutomationServer(const ShellExtServices& services) : services_(services) {}

    platform::HRESULT ShowDlgItem(std::uint32_t nID, platform::VARIANT* bstr, std::int32_t* nIDOK);
    platform::HRESULT get_FileOptions(std::int32_t* nFileOptions, std::int32_t* nOverwrite);
    platform::HRESULT get_Button(platform::VARIANT* varBitmap, platform::VARIANT* varName, std::uint32_t nID);
    platform::HRESULT get_lenght(std::uint32_t* nLenght);
    platform::HRESULT ShowDlgItemEx(std::uint32_t nID, platform::VARIANT* var, std::uint32_t* nIDOK);

    /// The automation list (empty between calls).
    const std::vector<std::string>& pictures() const { return pictures_; }
    /// The path of "Schema.xml" beside the library.
    std::string schemaPath() const;

private:
    // The options dialog and, when confirmed, the batch over the automation
    // list; true when the batch ran, `job` then holds its outcome.
    bool runOperation(const ShellExtServices& services, std::uint32_t nID, engine::BatchJob& job);
    // The services of one call; false when no window can be shown.
    bool callServices(ShellExtServices& services) const;

    const ShellExtServices& services_;
    std::vector<std::string> pictures_;
};

} // namespace extension
