#include "mime_message.h"

#include <array>
#include <cstdio>
#include <random>

namespace zmapi {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::span<const std::uint8_t> data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (i < data.size()) {
        std::uint32_t v = data[i] << 16;
        if (i + 1 < data.size())
            v |= data[i + 1] << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += (i + 1 < data.size()) ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool isPlainAscii(const std::string& text) {
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x7F || (u < 0x20 && c != '\t'))
            return false;
    }
    return true;
}

std::string randomHex(std::size_t bytes) {
    std::random_device device;
    std::string out;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned v = device() & 0xFF;
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

// A header text without CR or LF, so nothing can be injected into the header block.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

// RFC 2231 parameter: name="plain" or name*=utf-8''percent-encoded.
std::string fileParameter(const char* key, const std::string& fileName) {
    std::string name = oneLine(fileName);
    if (isPlainAscii(name)) {
        std::string quoted;
        for (char c : name) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return std::string(key) + "=\"" + quoted + "\"";
    }
    std::string out = std::string(key) + "*=" + (isValidUtf8(name) ? "utf-8" : "iso-8859-1") + "''";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string base64Lines(std::span<const std::uint8_t> data, std::size_t lineLength) {
    std::string encoded = base64(data);
    std::string out;
    if (lineLength == 0)
        lineLength = 76;
    out.reserve(encoded.size() + encoded.size() / lineLength * 2 + 2);
    for (std::size_t i = 0; i < encoded.size(); i += lineLength) {
        out.append(encoded, i, lineLength);
        out += "\r\n";
    }
    return out;
}

bool isValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = c < 0x80         ? 0
                            : (c >> 5) == 6  ? 1
                            : (c >> 4) == 14 ? 2
                            : (c >> 3) == 30 ? 3
                                             : 9;
        if (extra == 9 || i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += extra + 1;
    }
    return true;
}

std::string quotedPrintable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t column = 0;
    auto put = [&](const std::string& piece) {
        // Soft line break before the line would pass 76 characters.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF that follows ends the line
        if (c == '\n') {
            // Trailing white space would be stripped in transit: encode it.
            if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
                char last = out.back();
                out.pop_back();
                --column;
                put(std::string("=") + kHex[static_cast<unsigned char>(last) >> 4] +
                    kHex[static_cast<unsigned char>(last) & 15]);
            }
            out += "\r\n";
            column = 0;
            continue;
        }
        bool literal = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        // A leading "." could be taken for the end of the data; "From " for a mbox line.
        if (column == 0 && c == '.')
            literal = false;
        if (literal)
            put(std::string(1, static_cast<char>(c)));
        else
            put(std::string("=") + kHex[c >> 4] + kHex[c & 15]);
    }
    if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
        char last = out.back();
        out.pop_back();
        --column;
        put(std::string("=") + kHex[static_cast<unsigned char>(last) >> 4] +
            kHex[static_cast<unsigned char>(last) & 15]);
    }
    return out;
}

std::string rfc5322Date(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offset / 60, offset % 60);
    return buffer;
}

std::string encodeHeaderText(const std::string& text) {
    std::string line = oneLine(text);
    if (isPlainAscii(line))
        return line;
    const char* charset = isValidUtf8(line) ? "utf-8" : "iso-8859-1";
    // Encoded words of at most 45 input bytes, never splitting a UTF-8 sequence.
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t n = std::min<std::size_t>(45, line.size() - i);
        while (i + n < line.size() && n > 1 && (static_cast<unsigned char>(line[i + n]) >> 6) == 2)
            --n;
        if (!out.empty())
            out += "\r\n ";
        out += std::string("=?") + charset + "?B?" +
               base64(std::span(reinterpret_cast<const std::uint8_t*>(line.data()) + i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string formatAddress(const MailAddress& address) {
    std::string bare = oneLine(address.address);
    if (address.name.empty() || address.name == address.address)
        return "<" + bare + ">";
    std::string name = oneLine(address.name);
    if (!isPlainAscii(name))
        return encodeHeaderText(name) + " <" + bare + ">";
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\" <" + bare + ">";
}

std::string makeMessageId(const std::string& domain) {
    std::string host = domain;
    for (char& c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-'))
            c = '-';
    if (host.empty())
        host = "localhost";
    return randomHex(12) + "." + std::to_string(static_cast<long long>(std::time(nullptr))) + "@" +
           host;
}

std::string buildMimeMessage(const MailMessage& message) {
    std::string out;
    auto header = [&](const char* name, const std::string& value) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    };
    auto joinAddresses = [](const std::vector<MailAddress>& list) {
        std::string joined;
        for (const MailAddress& a : list) {
            if (!joined.empty())
                joined += ",\r\n ";
            joined += formatAddress(a);
        }
        return joined;
    };

    std::string domain;
    if (auto at = message.from.address.rfind('@'); at != std::string::npos)
        domain = message.from.address.substr(at + 1);
    std::string id = message.messageId.empty() ? makeMessageId(domain) : message.messageId;

    header("Date", rfc5322Date(message.date ? message.date : std::time(nullptr)));
    header("From", formatAddress(message.from));
    if (!message.to.empty())
        header("To", joinAddresses(message.to));
    if (!message.cc.empty())
        header("Cc", joinAddresses(message.cc));
    header("Subject", encodeHeaderText(message.subject));
    header("Message-ID", "<" + oneLine(id) + ">");
    header("MIME-Version", "1.0");

    const char* charset = isValidUtf8(message.body) ? "utf-8" : "iso-8859-1";
    std::string textHeaders = std::string("Content-Type: text/plain; charset=") + charset +
                              "\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    if (message.attachments.empty()) {
        out += textHeaders;
        out += "\r\n";
        out += quotedPrintable(message.body);
        out += "\r\n";
        return out;
    }

    std::string boundary = "=_zinga_" + randomHex(16);
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    out += "\r\nThis is a multi-part message in MIME format.\r\n";
    out += "\r\n--" + boundary + "\r\n";
    out += textHeaders;
    out += "\r\n";
    out += quotedPrintable(message.body);
    out += "\r\n";
    for (const MailAttachment& attachment : message.attachments) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; " +
               fileParameter("name", attachment.fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " +
               fileParameter("filename", attachment.fileName) + "\r\n\r\n";
        out += base64Lines(attachment.data, 76);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace zmapi
