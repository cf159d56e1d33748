#pragma once
// Starts the user's web browser on an address without waiting for it.

#include "platform/process/ProcessLauncher.h"

#include <string>

/// Opens `address` (passed on exactly as given, as one argument) in the
/// browser: the command registered for the default verb of "HTTP\shell",
/// else the one of "HTTP\shell\open\command", else each entry of $BROWSER
/// in turn (entries separated by ':'), else xdg-open. Nothing goes through a
/// shell. True when one of them could be started.
bool OpenInBrowser(const std::string& address,
                   platform::ProcessLauncher& launcher = platform::defaultProcessLauncher());
