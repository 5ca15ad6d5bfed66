#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fetch/url_connection.h"
#include "test_temp.h"

// A scratch folder of the test's own, removed afterwards, with helpers that
// write files and run the real archivers in it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name) : path_(UniqueTempPath(name)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes Bytes to the file Name (folders made as needed) and answers its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string file = *this / name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs a shell command in the folder; true when it exited with 0.
    bool Run(const std::string& command) const {
        std::string line = "cd '" + path_ + "' && " + command + " >/dev/null 2>&1";
        int status = std::system(line.c_str());
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    std::string path_;
};

// The request-done events a connection fired.
struct RequestDoneLog {
    struct Call {
        TObject* Sender;
        THttpRequest Kind;
        uint16_t Error;
    };
    std::vector<Call> Calls;

    void Attach(TURLConnection& connection) {
        connection.OnRequestDone = [this](TObject* sender, THttpRequest kind, uint16_t error) {
            Calls.push_back({sender, kind, error});
        };
    }
};

inline std::string StreamText(TMemoryStream* stream) {
    return stream ? std::string(stream->Memory(), size_t(stream->Size())) : std::string();
}
