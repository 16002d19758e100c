// The game as a child process, for the tests of the executable: started
// with its words, its standard output and error in files, waited for with
// a time limit (killed past it).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace longshot_child {

namespace fs = std::filesystem;

// An empty folder for one run, its game's data in "data" under it:
// longshot-<what>-<name>-<pid> in the temporary directory.
inline fs::path FreshDir(const std::string& what, const std::string& name) {
  fs::path dir = fs::temp_directory_path() /
                 ("longshot-" + what + "-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir;
}

inline std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Child {
 public:
  // `file_size_limit`: RLIMIT_FSIZE in bytes for the child (ulimit -f).
  Child(const std::vector<std::string>& args, const fs::path& dir,
        std::optional<rlim_t> file_size_limit = std::nullopt)
      : out_(dir / "stdout"), err_(dir / "stderr") {
    std::vector<std::string> words{LONGSHOT_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      if (file_size_limit) {
        rlimit limit{*file_size_limit, *file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Signal(int signal) const { kill(pid_, signal); }
  std::string Out() const { return Slurp(out_); }
  std::string Err() const { return Slurp(err_); }

  // True once `text` shows on standard output, false past `timeout`.
  bool WaitFor(const std::string& text, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Out().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The wait status, or none past `timeout` (the child is then killed).
  std::optional<int> Wait(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reaped_ = true;
    return status;
  }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace longshot_child
