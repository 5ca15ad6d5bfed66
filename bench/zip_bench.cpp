#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "fetch/zip_connection.h"

// Reading a 1 MB deflated member through the zip connection, as the program
// fetches a document from a zip URL, against Info-ZIP's `unzip -p` unpacking
// the same member of the same archive to a pipe.

extern char** environ;

namespace {

struct Archive {
    std::string folder, path, member = "entry.htm";

    Archive() {
        folder =
            (std::filesystem::temp_directory_path() / ("lex-zip-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(folder);
        path = folder + "/lexicon.zip";
        // A page of lexicon-like text: words drawn from a small vocabulary,
        // so it deflates about as well as real documents do.
        static const char* words[] = {"der",  "Aal",     "lebt",      "im",     "Meer",
                                      "und",  "wandert", "Fl\xFCsse", "hinauf", "<b>",
                                      "</b>", "<p>",     "Biber",     "baut",   "D\xE4mme",
                                      "aus",  "Holz",    "Fuchs",     "Igel",   "Luchs"};
        std::mt19937 random(42);
        std::string text = "<html><body>\n";
        while (text.size() < (1u << 20)) {
            text += words[random() % std::size(words)];
            text += random() % 12 == 0 ? "\n" : " ";
        }
        text.resize(1u << 20);
        std::ofstream(folder + "/" + member, std::ios::binary) << text;
        std::string command = "cd '" + folder + "' && zip -q -X lexicon.zip " + member;
        if (std::system(command.c_str()) != 0) std::abort();
    }
    ~Archive() { std::filesystem::remove_all(folder); }

    std::string Url() const { return "zip://" + path + "/" + member; }
};

const Archive& TheArchive() {
    static const Archive archive;
    return archive;
}

// A new connection for every fetch, as the program makes one per request.
void BM_ZipConnection(benchmark::State& state) {
    const std::string url = TheArchive().Url();
    int64_t bytes = 0;
    for (auto _ : state) {
        TZipConnection connection;
        connection.Get(url);
        bytes += connection.OutputStream()->Size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ZipConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

// unzip -p ARCHIVE MEMBER, its output read from a pipe to the end.
void BM_UnzipP(benchmark::State& state) {
    const Archive& archive = TheArchive();
    std::string program = "unzip";
    char* args[] = {program.data(), const_cast<char*>("-p"),
                    const_cast<char*>(archive.path.c_str()),
                    const_cast<char*>(archive.member.c_str()), nullptr};
    std::vector<char> buffer(1 << 16);
    int64_t bytes = 0;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        pid_t pid;
        if (posix_spawnp(&pid, "unzip", &actions, nullptr, args, environ) != 0) {
            state.SkipWithError("unzip is not installed");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        ssize_t n;
        while ((n = ::read(pipe[0], buffer.data(), buffer.size())) > 0) bytes += n;
        ::close(pipe[0]);
        int status;
        ::waitpid(pid, &status, 0);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_UnzipP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
