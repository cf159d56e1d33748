#pragma once
// The plain-text value "token" of the settings store under
// "Software\Norvane\Lumetra Pro\<version>", as earlier installations wrote it.

#include "uploader/LegacyTokenSource.h"

namespace tessaport {

class RegistryLegacyToken : public LegacyTokenSource {
public:
    /// The value below the key of product version `version` (e.g. "2.5").
    explicit RegistryLegacyToken(const std::string& version);

    std::optional<std::string> Read() const override;
    bool Delete() const override;

    /// "Software\Norvane\Lumetra Pro\<version>".
    const std::string& keyPath() const { return keyPath_; }

private:
    std::string keyPath_;
};

} // namespace tessaport
