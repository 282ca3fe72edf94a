// A host that leaves without Mail_Destroy: creates the mail instance (with its
// dialogs) in a QApplication and returns from main. It must exit with 0, not crash
// while the dialogs are destroyed after the application.
//
//   mail_leave_without_destroy            leaves with the instance alive
//   mail_leave_without_destroy late       calls Mail_Destroy after the application is gone

#include <mail.h>
#include <platform/registry.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const bool late = argc > 1 && std::string_view(argv[1]) == "late";

    // A registry and data folders of its own, removed at the end.
    std::string pattern = (fs::temp_directory_path() / "zinga-mail-exit-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path folder = pattern;
    setenv("ZINGA_REGISTRY", (folder / "registry.reg").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The recipient database in that folder (without one, Mail_Create reports an error).
    platform::Registry registry;
    if (registry.writeString(platform::kRecipientDatabaseKey, "Recip", folder.string() + "/") !=
            platform::RegistryStatus::Ok ||
        registry.writeString(platform::kRecipientDatabaseKey, "Recipient DataBase", "recip.dat") !=
            platform::RegistryStatus::Ok) {
        std::fprintf(stderr, "cannot write the registry\n");
        return 2;
    }

    int result = 0;
    {
        QApplication application(argc, argv);
        if (Mail_Create() != 0) {
            std::fprintf(stderr, "Mail_Create failed\n");
            result = 2;
        } else if (Mail_Create() == 0) {
            std::fprintf(stderr, "a second Mail_Create succeeded\n");
            result = 2;
        }
        // Some windows of the host, as at any exit.
        QWidget window;
        window.show();
        QApplication::processEvents();
    }
    if (late && Mail_Destroy() == 0) {
        std::fprintf(stderr, "Mail_Destroy found an instance after the application\n");
        result = 2;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}
