/*
 * Runs a program through posix_spawnp with its stdout and stderr sent to two files under the test
 * temporary directory, waits for it, then reads both files back and deletes them. It also looks a
 * program up on the PATH and makes empty per-process folders. The two capture files are named only
 * by this process's pid, so calls to RunTool from one process must not overlap, or they would
 * write to the same files.
 */
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tooltest {
namespace {

// An unreadable or missing file yields an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& argv) {
    // The pid keeps test processes that run side by side from sharing capture files.
    const std::string base = ::testing::TempDir() + "tool-" + std::to_string(::getpid());
    const std::string outPath = base + ".out", errPath = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens fds 1 and 2 itself, and O_TRUNC clears whatever an earlier run left in the
    // files.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    ToolRun run;
    // If the spawn fails, `exitCode` stays -1 and `out` and `err` stay empty.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        // A child ended by a signal also leaves `exitCode` at -1.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        run.out = ReadAll(outPath);
        run.err = ReadAll(errPath);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    // Empty PATH entries are skipped, and a folder counts only when the named file in it is
    // executable.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = ::testing::TempDir() + name + "-" + std::to_string(::getpid());
    // Clears anything left from an earlier run that had the same pid before making the folder
    // again.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace tooltest
