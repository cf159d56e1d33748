#pragma once
// Where earlier installations kept the upload token as plain text.

#include <optional>
#include <string>

namespace tessaport {

class LegacyTokenSource {
public:
    virtual ~LegacyTokenSource() = default;
    /// The plain-text token, or nullopt when there is none.
    virtual std::optional<std::string> Read() const = 0;
    /// Deletes the plain-text token; true when it is gone.
    virtual bool Delete() const = 0;
};

} // namespace tessaport
