#include "app/download_form.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "fetch/http_test_util.h"
#include "platform/windowing/application.h"
#include "test_temp.h"

namespace {

TEST(DownloadTexts, TimeLeftAndStatusFollowTheFormulas) {
    struct Case {
        uint32_t elapsed;
        int64_t total, received;
        const char* timeLeft;
        const char* status;
    };
    // In the first case 100000 bytes in 4000 ms make 25000 a second, and the 400000 left take 16
    // s. Sizes are divided by 1024 and cut off (100000 gives 97k), while the rate counts 1000
    // bytes to the k. Hours may run past two digits.
    const Case cases[] = {
        {4000, 500000, 100000, "00:00:16", "97k of 488k (at 25.0k/sec)"},
        // In the first second the time left is not known yet.
        {900, 500000, 100000, "00:00:00", "97k of 488k (at 111.1k/sec)"},
        {10000, 100000000, 1000, "277:46:30", "0k of 97656k (at  0.1k/sec)"},
        {61000, 2000000, 1000000, "00:01:01", "976k of 1953k (at 16.4k/sec)"},
        // Without a content length.
        {5000, -1, 2048, "00:00:00", "2k of 0k (at  0.4k/sec)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDownLoadForm::TimeLeftText(c.elapsed, c.total, c.received), c.timeLeft);
        EXPECT_EQ(TDownLoadForm::StatusText(c.elapsed, c.total, c.received), c.status);
    }
}

// Downloads from lighttpd on loopback, into a folder of the test's own.
class DownloadWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        // A skip leaves folder empty, and TearDown still runs; that is why it tests folder before
        // removing anything.
        if (!server.Running()) GTEST_SKIP() << "lighttpd is not installed";
        folder = UniqueTempPath("download-window");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        body.resize(600 * 1024);
        // Steps through the alphabet by 7 (a, h, o, v, c), so a lost or misplaced block shows up
        // when the bodies are compared.
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i * 7 % 26);
        WriteFile(server.Root() / "data.zip", body);
        target = folder + "/data.zip";
        std::ofstream(target) << "the user's old file";
        SetMessageBoxHook([this](const TMessageBoxRequest& r) {
            errors.push_back(r.Text);
            return mrOk;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    // Runs the window on the URL; Each runs at every clock reading (one per
    // block of the body, after the first at the response's start).
    void Run(const std::string& url, std::function<void(TDownLoadForm&, int)> each = nullptr) {
        TDownLoadForm form(nullptr);
        form.URL = url;
        form.FileName = target;
        int reads = 0;
        form.Clock = [&] {
            // The first reading is passed over, so the callback starts with the first block of the
            // body.
            if (each && reads > 0) each(form, reads);
            // Time moves on one second per reading, whatever the real speed, so the rate never
            // depends on the machine.
            return static_cast<uint32_t>(1000 * ++reads);
        };
        form.ShowModal();
        EXPECT_FALSE(form.Visible());
        // The labels are copied out here because the form ends with this function.
        status = form.Status->Caption();
        timeLeft = form.TimeLeft->Caption();
        lastError = form.LastError;
    }
    std::string Target() const {
        std::ifstream in(target, std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Nothing but the target is left in the folder.
    size_t FilesInFolder() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
        return n;
    }

    LighttpdServer server;
    std::string folder, target, body, status, timeLeft, lastError;
    std::vector<std::string> errors;
};

TEST_F(DownloadWindow, TheWholeBodyReplacesTheFileAndTheLabelsCount) {
    Run(server.URL("/data.zip"));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Target(), body);
    // One file means that no partial download was left beside the target.
    EXPECT_EQ(FilesInFolder(), 1u);
    // Only the start is compared, as the rate depends on how many blocks the body arrived in.
    EXPECT_EQ(status.rfind("600k of 600k (at ", 0), 0u) << status;
    EXPECT_EQ(timeLeft, "00:00:00");
}

TEST_F(DownloadWindow, ANotFoundIsShownOnceAndKeepsTheOldFile) {
    Run(server.URL("/missing.zip"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Not Found");
    EXPECT_EQ(Target(), "the user's old file");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(DownloadWindow, CancelEndsTheTransferAndKeepsTheOldFile) {
    int blocks = 0;
    Run(server.URL("/data.zip"), [&](TDownLoadForm& f, int) {
        // Counts the blocks so that the button is pressed once, although the callback may come
        // again before the transfer ends.
        if (++blocks == 1) f.CancelButton->OnClick(f.CancelButton);
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Connection aborted on request");
    EXPECT_EQ(Target(), "the user's old file");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(DownloadWindow, ClosingTheWindowAbortsTheTransfer) {
    int blocks = 0;
    Run(server.URL("/data.zip"), [&](TDownLoadForm& f, int) {
        if (++blocks == 1) f.Close();
    });
    EXPECT_EQ(Target(), "the user's old file");
    // Unlike Cancel, which reports the abort, closing must end the transfer silently.
    EXPECT_EQ(FilesInFolder(), 1u);
    // The user closed it: no error box follows.
    EXPECT_TRUE(errors.empty());
}

TEST_F(DownloadWindow, AWriteErrorEndsTheDownloadOnceWithAClearError) {
    // Without the old file, anything found at the target later could only come from the failed
    // download.
    std::filesystem::remove(target);
    // Files of this process may not grow past 64 KB for the moment.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // The default action of SIGXFSZ ends the process; ignored, the write fails with an error the
    // window can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowers the soft limit only, so that the old value can be set again afterwards.
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    Run(server.URL("/data.zip"));
    // Restored before the checks, because the limit holds for the whole process and a failing
    // ASSERT leaves the test at once.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot write " + target + ": File too large");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(DownloadWindow, AReplacedFileKeepsItsModeAndANewOneGetsTheUmasksMode) {
    // The body is first written to a private temporary file: the finished
    // file must not stay private.
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    Run(server.URL("/data.zip"));
    EXPECT_EQ(Target(), body);
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0644));
    std::filesystem::permissions(target, std::filesystem::perms(0664));
    Run(server.URL("/data.zip"));
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0664));
    for (mode_t mask : {022, 027}) {
        std::filesystem::remove(target);
        const mode_t old = ::umask(mask);
        Run(server.URL("/data.zip"));
        ::umask(old);
        EXPECT_EQ(Target(), body);
        EXPECT_EQ(std::filesystem::status(target).permissions(),
                  std::filesystem::perms(0666 & ~mask))
            << std::oct << mask;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(DownloadWindow, AURLWithoutAConnectionFetchesNothing) {
    Run("gopher://h/data.zip");
    // A scheme with no connection is passed over without an error box, and the target is not
    // touched.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Target(), "the user's old file");
}

TEST_F(DownloadWindow, ATargetThatCannotBeMadeIsAnInputOutputError) {
    target = folder + "/no/such/folder/data.zip";
    TDownLoadForm form(nullptr);
    form.URL = server.URL("/data.zip");
    form.FileName = target;
    // Shown without a modal loop and started by hand, so that the exception reaches the test; the
    // window must be hidden again even so.
    form.Show();
    EXPECT_THROW(form.StartDownload(), EInOutError);
    EXPECT_FALSE(form.Visible());
}

// A server that breaks off or answers no HTTP: the download says why and the
// user's file stays as it was; only a whole body replaces it.
struct HostileDownload {
    const char* name;
    ScriptedReply reply;
    // The error box's text, empty when the download succeeded.
    std::string error;
    // What the target holds afterwards.
    std::string target;
};

class DownloadFromHostileServer : public ::testing::TestWithParam<HostileDownload> {};

TEST_P(DownloadFromHostileServer, ReplacesTheFileOnlyWithAWholeBody) {
    const HostileDownload& c = GetParam();
    TApplication::Initialize();
    const std::string folder = UniqueTempPath("hostile-download");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/setup.exe";
    std::ofstream(target) << "the user's old file";
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    std::vector<std::string> errors;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        errors.push_back(r.Text);
        return mrOk;
    });
    {
        ScriptedServer server({c.reply});
        TDownLoadForm form(nullptr);
        form.URL = "http://127.0.0.1:" + server.PortText() + "/setup.exe";
        form.FileName = target;
        form.ShowModal();
        EXPECT_EQ(form.LastError, c.error);
    }
    SetMessageBoxHook(nullptr);
    if (c.error.empty()) {
        EXPECT_TRUE(errors.empty());
    } else {
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.target);
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0644));
    // No temporary file is left beside it.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(folder);
}

ScriptedReply ResetAfter(std::string bytes) {
    ScriptedReply r = Reply(std::move(bytes));
    r.Reset = true;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DownloadFromHostileServer,
    ::testing::Values(
        HostileDownload{"WholeBody", Reply("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nnew"), "",
                        "new"},
        HostileDownload{"NoLengthAndAClose", Reply("HTTP/1.0 200 OK\r\n\r\nnew file"), "",
                        "new file"},
        HostileDownload{
            "CutOffThenClosed",
            Reply("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(20, 'c')),
            "HTTP transfer incomplete: 20 of 1000 bytes", "the user's old file"},
        HostileDownload{"CutOffThenReset",
                        ResetAfter("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" +
                                   std::string(5000, 'r')),
                        "HTTP transfer incomplete: 5000 of 100000 bytes", "the user's old file"},
        HostileDownload{"HeaderWithoutItsBody",
                        Reply("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n"),
                        "HTTP transfer incomplete: 0 of 500 bytes", "the user's old file"},
        HostileDownload{"ClosedWithinTheHeader", Reply("HTTP/1.0 200 OK\r\nContent-Le"),
                        "HTTP answer ended within its header", "the user's old file"},
        HostileDownload{"OlderProtocolAnswer", Reply("MZ program bytes\nmore bytes\n"),
                        "HTTP answer without a status line", "the user's old file"},
        HostileDownload{"GarbageStatusLine", Reply("XYZZY 200\r\n\r\nbody"),
                        "HTTP answer without a status line", "the user's old file"},
        HostileDownload{"NoAnswer", Reply(""),
                        "HTTP server closed the connection without an answer",
                        "the user's old file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
