#pragma once
// Outcome shared by the web lookups. Every lookup answers with a value:
// `ok` and the data, or a status and a Portuguese message for the user.

#include <QString>

namespace tramel::web {

enum class LookupStatus {
    Ok,
    InvalidInput,   // the typed value was refused before any request
    CaptchaMissing, // the service needs a captcha answer and none was typed
    NotConfigured,  // no service address in the settings
    NotFound,       // the service answered that the value does not exist
    Rejected,       // the service refused the query (wrong captcha, expired session...)
    Timeout,        // no complete answer within the configured time
    NetworkError,   // connection refused, name not resolved, proxy failure...
    HttpError,      // an HTTP error status without a message of the service
    BadResponse,    // an answer that is not what the protocol promises
};

} // namespace tramel::web
