#include "manual_send.h"

#include "dialog_support.h"
#include "registry_values.h"
#include "save_attachment_dialog.h"

#include <platform/paths.h>
#include <platform/process.h>
#include <platform/registry.h>

#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include <iterator>
#include <system_error>

namespace mail {

namespace {

constexpr std::size_t kRegistryBuffer = 255;

// The saving folder: UserDIR, created when it does not exist yet.
std::string savingFolder() {
    platform::Registry registry;
    if (!registry.keyExists(platform::kEmailSystemKey)) {
        showMessage(platform::MessageType::Error,
                    "Error reading Registry!\nPlease run installation again.");
        return {};
    }
    std::string folder =
        queryString(registry, platform::kEmailSystemKey, "UserDIR", kRegistryBuffer).value_or("");
    if (folder.empty())
        return folder;
    while (true) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error))
            break;
        // Only the folder itself is made, as a plain "make directory" does: a
        // missing parent is reported like any other folder that cannot be made.
        if (std::filesystem::create_directory(folder, error) && !error)
            break;
        int answer = showMessage(platform::MessageType::Error,
                                 "Cannot create directory for queued message!\nCheck if Disk is "
                                 "full!",
                                 platform::buttons::kRetry | platform::buttons::kIgnore);
        if (answer != platform::answer::kRetry)
            break;
    }
    return folder;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    return base::replaceFile(to, bytes, base::FileMode::keepExisting()).ok();
}

} // namespace

SaveFilter saveFilterFor(const std::string& name) {
    std::string fileName = platform::fileNamePart(name);
    std::size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string("zga") : fileName.substr(dot);
    return {"Zinga files (*" + extension + ")|*" + extension, extension};
}

int manualSend(TSaveAtt& saveDialog, const std::string& attachmentPath) {
    const std::string name = platform::fileNamePart(attachmentPath);
    const std::string folder = savingFolder();

    std::error_code error;
    if (!std::filesystem::is_regular_file(attachmentPath, error))
        return code::kAttachmentNotFound;

    const SaveFilter filter = saveFilterFor(name);
    platform::FileDialogRequest request;
    request.title = "Save Attachment File";
    request.initialFolder = folder;
    request.fileName = name;
    request.filter = filter.filter;
    request.defaultExtension = filter.extension;
    request.promptOverwrite = true;
    request.pathMustExist = true;
    auto chosen = saveDialog.execute(request);
    if (!chosen)
        return code::kSuccess;

    if (!copyFile(attachmentPath, *chosen))
        return 13; // "Can not write to Attachment file"

    std::string chosenFolder = platform::folderPart(*chosen);
    if (chosenFolder.empty())
        chosenFolder = std::filesystem::current_path(error).string();
    platform::Registry registry;
    if (chosenFolder.empty() || chosenFolder.back() != '/')
        chosenFolder += '/';
    if (registry.writeString(platform::kEmailSystemKey, "UserDIR", chosenFolder) !=
        platform::RegistryStatus::Ok) {
        showPlain("Other Mail error: Error setting Registry Data");
    }
    showPlain("Your animation file is saved as\n   " + *chosen +
              "\nYou may now send this file as an ATTACHMENT from your email program");
    return code::kSuccess;
}

void startNetscape(const std::string& recipientAddress) {
    platform::Registry registry;
    if (!registry.keyExists(platform::kEmailSystemKey)) {
        showPlain("Error reading Zinga E-mail information\nfrom the Registry.  Please "
                  "reinstall\nthe Zinga program.");
        return;
    }
    auto exeName = queryString(registry, platform::kEmailSystemKey, "ExeName", kRegistryBuffer);
    if (!exeName) {
        showPlain("Error reading E-mail information from the\nregistry.  Please reinstall the "
                  "Zinga program.");
        return;
    }
    const std::string& commandLine = *exeName;
    if (commandLine.empty())
        return;
    // The configured text is the start of a command line; the address is one more
    // word, never split or interpreted.
    auto words = platform::splitCommandLine(commandLine);
    if (!words || words->empty() || !platform::startProcess(words->front(), [&] {
            std::vector<std::string> args(words->begin() + 1, words->end());
            args.push_back("mailto:" + recipientAddress);
            return args;
        }())) {
        showPlain("Unable to run your Netscape E-mail program!");
    }
}

} // namespace mail
