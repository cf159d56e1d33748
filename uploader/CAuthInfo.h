#pragma once
// The credentials of one run of tessaport.

#include <string>

/// Who is signed in and with which token; all empty at first.
struct CAuthInfo {
    std::string userName;    ///< "username" of the last auth answer
    std::string token;       ///< the auth token; never logged or shown
    std::string userId;      ///< "nsid" of the last auth answer
    std::string frob;        ///< this run's frob, empty until requested
    std::string tokenSecret; ///< OAuth: the access token's secret; never logged or shown
};
