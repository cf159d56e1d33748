#pragma once
// The authorization calls of tessaport: the stored token and the service's
// frob and token exchanges. All run on the user-interface thread.

#include "uploader/CAuthInfo.h"
#include "uploader/Config.h"

class CXmlDocument;

namespace tessaport {
class TokenStore;
}

/// Copies the stored token (if any) into `info.token`; a missing or
/// unreadable token leaves it empty.
void LoadStoredToken(CAuthInfo& info, tessaport::TokenStore& store);
/// Keeps `info.token` for later runs; failures are silent (false).
bool StoreToken(const CAuthInfo& info, tessaport::TokenStore& store);
/// Deletes the stored token; the one in memory stays.
bool ForgetToken(tessaport::TokenStore& store);

/// True when the service accepts `info.token`; false without a request when
/// it is empty. A good answer updates user name and id.
bool CheckToken(CAuthInfo& info, const tessaport::Config& config);
/// Asks for a frob; true when an answer was read (the frob may still be
/// empty when the answer held none).
bool RequestFrob(CAuthInfo& info, const tessaport::Config& config);
/// Exchanges `info.frob` for a token; true when the call succeeded.
bool RequestToken(CAuthInfo& info, const tessaport::Config& config);
/// Takes token, user id and user name from the "auth" element of `document`;
/// what is missing stays as it was.
void ReadAuthAnswer(CAuthInfo& info, const CXmlDocument& document);

/// The authorization page for `info.frob`, signed, written without a scheme.
std::string AuthorizationPage(const CAuthInfo& info, const tessaport::Config& config);
