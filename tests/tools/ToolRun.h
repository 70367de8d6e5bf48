#pragma once
// Runs a program as a user's shell would, without a shell: its exit code and
// everything it wrote to stdout and stderr.

#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int exitCode = -1;  // -1: it could not be started, or did not exit normally
    std::string out, err;
};

// [test thread] argv[0] is looked up on the PATH when it holds no slash.
ToolRun RunTool(const std::vector<std::string>& argv);

// True when the program is on the PATH.
bool OnPath(const std::string& program);

// A fresh, empty folder under the test's temporary directory.
std::string FreshFolder(const std::string& name);

}  // namespace tooltest
