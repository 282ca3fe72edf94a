#pragma once

// Hands a finished message to an SMTP server with libcurl.
//
// The URL chooses the transport: smtps://host[:port] speaks TLS from the start;
// smtp://host[:port] upgrades with STARTTLS when the server offers it, and insists on
// it before it sends a password (a user name is set). The result is a Simple MAPI
// code.

#include "mapi_profile_format.h"

#include <string>
#include <vector>

namespace zmapi {

struct SmtpResult {
    unsigned code = 0;  // a Simple MAPI result code
    std::string detail; // libcurl's explanation when code is not 0
};

SmtpResult sendSmtp(const Account& account, const std::string& password,
                    const std::string& envelopeFrom, const std::vector<std::string>& recipients,
                    const std::string& message);

} // namespace zmapi
