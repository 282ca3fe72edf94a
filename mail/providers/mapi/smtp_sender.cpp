#include "smtp_sender.h"

#include "simple_mapi.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace zmapi {

namespace {

struct Upload {
    const std::string* data;
    std::size_t offset = 0;
};

std::size_t readMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    std::size_t room = size * count;
    std::size_t left = upload->data->size() - upload->offset;
    std::size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

unsigned mapiCode(CURLcode result, long response) {
    switch (result) {
    case CURLE_OK: return SUCCESS_SUCCESS;
    case CURLE_LOGIN_DENIED: return MAPI_E_LOGIN_FAILURE;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return MAPI_E_NETWORK_FAILURE;
    case CURLE_OUT_OF_MEMORY: return MAPI_E_INSUFFICIENT_MEMORY;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return MAPI_E_LOGIN_FAILURE;
    default: break;
    }
    // 550/551/553 on RCPT: the server does not know the recipient.
    if (response == 550 || response == 551 || response == 553)
        return MAPI_E_UNKNOWN_RECIPIENT;
    if (response == 535 || response == 530)
        return MAPI_E_LOGIN_FAILURE;
    if (response == 552)
        return MAPI_E_TEXT_TOO_LARGE;
    return MAPI_E_FAILURE;
}

} // namespace

SmtpResult sendSmtp(const Account& account, const std::string& password,
                    const std::string& envelopeFrom, const std::vector<std::string>& recipients,
                    const std::string& message) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    if (recipients.empty())
        return {MAPI_E_INVALID_RECIPS, "no recipient"};
    CURL* curl = curl_easy_init();
    if (!curl)
        return {MAPI_E_INSUFFICIENT_MEMORY, "curl_easy_init failed"};

    char error[CURL_ERROR_SIZE] = {0};
    curl_slist* rcpt = nullptr;
    for (const std::string& r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r + ">").c_str());

    Upload upload{&message};
    curl_easy_setopt(curl, CURLOPT_URL, account.smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    if (!account.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        // A password never travels in the clear.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + envelopeFrom + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));

    CURLcode result = curl_easy_perform(curl);
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    SmtpResult out;
    out.code = mapiCode(result, response);
    if (result != CURLE_OK)
        out.detail = error[0] ? error : curl_easy_strerror(result);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return out;
}

} // namespace zmapi
