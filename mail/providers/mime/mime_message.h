#pragma once

// Builds an Internet mail message (RFC 5322 with MIME) from the parts of a Simple
// MAPI message: a text part with the note and one part per attachment in base64.
// Lines end in CR LF; no line is longer than 998 characters.

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace zmapi {

struct MailAddress {
    std::string name;    // display name; may be empty
    std::string address; // bare address
};

struct MailAttachment {
    std::string fileName; // the name the recipient sees
    std::vector<std::uint8_t> data;
};

struct MailMessage {
    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc; // Bcc recipients never appear in the headers
    std::string subject;
    std::string body;
    std::vector<MailAttachment> attachments;
    std::time_t date = 0;
    std::string messageId; // without angle brackets; empty: made up
};

// Base64 in lines of at most `lineLength` characters (76 for MIME), each ended by
// CR LF.
std::string base64Lines(std::span<const std::uint8_t> data, std::size_t lineLength = 76);
// Quoted-printable (RFC 2045) with CR LF line ends.
std::string quotedPrintable(const std::string& text);
// "Sat, 12 Dec 2026 18:30:00 +0100" in local time.
std::string rfc5322Date(std::time_t when);
// An encoded word for a header when the text is not plain ASCII.
std::string encodeHeaderText(const std::string& text);
// "Name <address>" with the name quoted or encoded as needed.
std::string formatAddress(const MailAddress& address);
bool isValidUtf8(const std::string& text);
// A fresh unique id "<random>.<time>@domain".
std::string makeMessageId(const std::string& domain);

std::string buildMimeMessage(const MailMessage& message);

} // namespace zmapi
