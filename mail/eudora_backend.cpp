#include "eudora_backend.h"

#include "dialog_support.h"
#include "registry_values.h"

#include <platform/dialogs.h>
#include <platform/paths.h>
#include <platform/process.h>
#include <platform/registry.h>

#include <filesystem>
#include <system_error>

namespace mail {

std::string normaliseFolder(const std::string& folder) {
    return removeDoubledSeparators(folder + "/");
}

int TELMail::Logon(UiParam) {
    platform::Registry registry;
    int result = code::kSuccess;
    if (!registry.keyExists(platform::kEmailSystemKey))
        result = code::kFailure;
    auto read = [&](const char* name) {
        // Each value is read into a 255-byte buffer.
        auto value = queryString(registry, platform::kEmailSystemKey, name, 255);
        if (!value)
            result = code::kFailure;
        return value.value_or(std::string());
    };
    eudoraFolder = normaliseFolder(read("Path"));
    nicknameName = read("NNDBName");
    nicknameFolder = normaliseFolder(read("NNDBPath"));
    executableName = platform::fileNamePart(read("ExeName"));
    return result;
}

int TELMail::Logoff(UiParam) {
    return code::kSuccess;
}

std::string TELMail::nicknameFilePath() const {
    return joinPath(nicknameFolder, nicknameName);
}

std::string TELMail::executablePath() const {
    return joinPath(eudoraFolder, executableName);
}

int TELMail::AddressBook(UiParam uiParam) {
    const std::string path = nicknameFilePath();
    list.clear();
    NicknameFileStatus status = readNicknameFile(path, list);
    if (status == NicknameFileStatus::Missing) {
        showPlain("You must have a nick name file in your Eudora directory", parentWidget(uiParam));
        return code::kFailure;
    }
    if (status != NicknameFileStatus::Ok) {
        showMessage(platform::MessageType::Error,
                    "Cannot read the nick name file\n" + path +
                        (status == NicknameFileStatus::TooLarge ? "\nThe file is too large." : ""),
                    platform::buttons::kOK, parentWidget(uiParam));
        return code::kFailure;
    }
    return code::kSuccess;
}

bool TELMail::locateEudora(QWidget* parent) {
    platform::FileDialogRequest request;
    request.title = "Open";
    request.initialFolder = eudoraFolder;
    request.filter = "Eudora Exe (*.EXE)|*.exe";
    request.pathMustExist = true;
    request.fileMustExist = true;
    request.parent = parent;
    auto chosen = platform::dialogService().openFile(request);
    if (!chosen)
        return false;

    eudoraFolder = normaliseFolder(platform::folderPart(*chosen));
    nicknameFolder = eudoraFolder;
    executableName = platform::fileNamePart(*chosen);

    platform::Registry registry;
    const std::pair<const char*, std::string> values[] = {
        {"Path", eudoraFolder}, {"NNDBPath", eudoraFolder}, {"ExeName", executableName}};
    for (const auto& [name, text] : values) {
        if (registry.writeString(platform::kEmailSystemKey, name, text) !=
            platform::RegistryStatus::Ok) {
            showPlain("Address book error: Error setting Registry Data", parent);
        }
    }
    return true;
}

int TELMail::Send(const std::string&, const std::string& path, const std::string&) {
    while (true) {
        std::error_code error;
        if (!executableName.empty() && std::filesystem::is_regular_file(executablePath(), error)) {
            break;
        }
        int answer = showMessage(platform::MessageType::Confirmation,
                                 "Cannot find Eudora Light Executable File\nDo you want to try to "
                                 "find this file yourself?",
                                 platform::buttons::kYes | platform::buttons::kNo);
        if (answer != platform::answer::kYes)
            return code::kFailure;
        if (!locateEudora(nullptr))
            return code::kFailure;
    }
    const std::string executable = executablePath();
    // Eudora is started once on its own and then with the attachment, which the
    // running copy opens in a new message.
    platform::startProcess(executable, {});
    return platform::startProcess(executable, {path}) ? code::kSuccess : code::kFailure;
}

} // namespace mail
