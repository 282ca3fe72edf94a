#pragma once

// Shared pieces of the provider and back-end tests: a local SMTP server (Debian's
// aiosmtpd writing into a Maildir), an independent reader of delivered mail
// (Python's email package), and a driver for windows that run their own modal
// loop (found by objectName among the top-level widgets).

#include "../mail_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>

extern char** environ;

namespace provider_test {

namespace fs = std::filesystem;
using mail_test::readFile;
using mail_test::TempFolder;
using mail_test::writeFile;

// Debian's interpreter, which has the aiosmtpd module.
inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr const char* kNoServer =
    "the local SMTP server (/usr/bin/python3 -m aiosmtpd, Debian's python3-aiosmtpd) did not start";

// Runs a program to its end; `input`, when given, is a file that becomes its
// standard input.
inline bool runProgram(const std::vector<std::string>& args, int* exitCode = nullptr,
                       const std::string& input = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A port on 127.0.0.1 that nothing listens on now (0 on failure).
inline int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

inline bool canConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// aiosmtpd on 127.0.0.1 with its Mailbox handler: every message lands in
// <maildir>/new. The port is one the system just handed out; should another
// program take it before the server binds it, the server exits and is started
// again on a fresh port. Start-up and shutdown are bounded in time.
class SmtpServer {
public:
    explicit SmtpServer(const fs::path& maildir) : m_maildir(maildir) {
        for (int attempt = 0; attempt < 3 && !m_pid; ++attempt)
            start();
    }
    ~SmtpServer() { stop(); }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    bool running() const { return m_pid != 0 && canConnect(m_port); }
    int port() const { return m_port; }
    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(m_port); }
    std::vector<fs::path> messages() const { return filesIn(m_maildir / "new"); }

    static std::vector<fs::path> filesIn(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code error;
        for (auto it = fs::directory_iterator(folder, error);
             !error && it != fs::directory_iterator(); ++it)
            out.push_back(it->path());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    static constexpr int kStartMs = 20000;
    static constexpr int kStopMs = 5000;

    // Starts the server on a fresh port and waits until it accepts connections;
    // leaves m_pid 0 when it exits or does not answer in time.
    void start() {
        m_port = freePort();
        if (m_port <= 0)
            return;
        std::string listen = "127.0.0.1:" + std::to_string(m_port);
        std::vector<std::string> args = {kPython,
                                         "-m",
                                         "aiosmtpd",
                                         "-n",
                                         "-l",
                                         listen,
                                         "-c",
                                         "aiosmtpd.handlers.Mailbox",
                                         m_maildir.string()};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, kPython, nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
            return;
        }
        for (int waited = 0; waited < kStartMs; waited += 25) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0; // it ended: the port was taken, or the module is missing
                return;
            }
            if (canConnect(m_port))
                return;
            usleep(25000);
        }
        stop();
    }
    void stop() {
        if (!m_pid)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int waited = 0; waited < kStopMs; waited += 10) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

    fs::path m_maildir;
    pid_t m_pid = 0;
    int m_port = 0;
};

// What an independent reader (Python's email package) finds in a message file.
struct ReadMail {
    std::map<std::string, std::string> headers; // To, From, Subject, Date, Message-ID
    std::string body;                           // the text part, decoded
    std::string attachmentName;
    std::string attachment; // decoded bytes
    bool ok = false;
};

inline ReadMail readMail(const fs::path& message, const fs::path& scratch) {
    fs::create_directories(scratch);
    fs::path script = scratch / "read_mail.py";
    writeFile(
        script,
        "import sys, email, email.policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
        "out = sys.argv[2]\n"
        "for h in ['To', 'From', 'Subject', 'Date', 'Message-ID']:\n"
        "    open(out + '/h-' + h, 'w').write(str(m.get(h, '')))\n"
        "body = m.get_body(preferencelist=('plain',))\n"
        "open(out + '/body', 'w').write(body.get_content() if body else '')\n"
        "for part in m.iter_attachments():\n"
        "    open(out + '/name', 'w').write(part.get_filename() or '')\n"
        "    open(out + '/data', 'wb').write(part.get_payload(decode=True))\n"
        "    break\n");
    ReadMail mail;
    fs::path out = scratch / "read";
    fs::remove_all(out);
    fs::create_directories(out);
    if (!runProgram({kPython, script.string(), message.string(), out.string()}))
        return mail;
    for (const char* h : {"To", "From", "Subject", "Date", "Message-ID"})
        mail.headers[h] = readFile(out / (std::string("h-") + h));
    mail.body = readFile(out / "body");
    mail.attachmentName = readFile(out / "name");
    mail.attachment = readFile(out / "data");
    mail.ok = true;
    return mail;
}

// Some bytes that exercise every value and the base64 padding.
inline std::string sampleAttachment(std::size_t size = 5003) {
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(i < 256 ? i : (x >> 16) & 0xFF);
    }
    return bytes;
}

// Runs `action` on the first visible top-level dialog named `name` once it appears
// (windows that run their own modal loop). Gives up after `timeoutMs`.
inline void whenShown(const QString& name, std::function<void(QDialog&)> action,
                      int timeoutMs = 20000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action, started, timeoutMs] {
        *started += 10;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (dialog && dialog->isVisible() && dialog->objectName() == name) {
                timer->stop();
                timer->deleteLater();
                action(*dialog);
                return;
            }
        }
        if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace provider_test
