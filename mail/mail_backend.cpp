#include "mail_backend.h"

#include <array>

namespace mail {

int TMail::Logon(UiParam) {
    return code::kSuccess;
}
int TMail::Logoff(UiParam) {
    return code::kSuccess;
}
int TMail::Send(const std::string&, const std::string&, const std::string&) {
    return code::kSuccess;
}
int TMail::AddressBook(UiParam) {
    return code::kSuccess;
}
std::string TMail::recipientAddress() const {
    return {};
}
std::string TMail::recipientName() const {
    return {};
}
void TMail::setRecipient(const std::string&, const std::string&) {}

namespace {
std::array<BackendFactory, 2>& factories() {
    static std::array<BackendFactory, 2> table{};
    return table;
}
} // namespace

BackendFactory setBackendFactory(BackendKind kind, BackendFactory factory) {
    BackendFactory& slot = factories()[static_cast<std::size_t>(kind)];
    BackendFactory previous = slot;
    slot = factory;
    return previous;
}

BackendFactory backendFactory(BackendKind kind) {
    return factories()[static_cast<std::size_t>(kind)];
}

QWidget* parentWidget(UiParam uiParam) {
    return reinterpret_cast<QWidget*>(uiParam);
}

} // namespace mail
