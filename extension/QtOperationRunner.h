#pragma once
// The operations as the menu runs them: each operation's options dialog,
// then its batch in the progress window, whose summary can chain a further
// operation through this same runner. Operations whose dialog or processor
// is not part of this build say so in a message and run nothing.

#include "engine/BatchChain.h"
#include "extension/OperationRunner.h"

namespace platform {
class UserInterface;
}

namespace extension {

class QtOperationRunner final : public OperationRunner, public engine::BatchChain {
public:
    /// `ui` must outlive the runner.
    explicit QtOperationRunner(platform::UserInterface& ui) : ui_(ui) {}

    bool showOptions(engine::BatchJob& job) override;
    void runBatch(const engine::BatchJob& job) override;
    void runBatchAndReport(engine::BatchJob& job) override;
    void runNextOperation(engine::OperationKind operation, std::vector<std::string>& pictures) override;

    /// The message shown for an operation this build cannot run yet.
    static std::string notAvailableText(engine::OperationKind operation);

private:
    platform::UserInterface& ui_;
};

} // namespace extension
