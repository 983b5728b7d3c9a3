// The quick end of the program: what must be complete runs first, stage by stage, and then the
// process is gone with its status, without the destructors and exit handlers of the ordinary exit.
#include "Platform/ProcessEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace ProcessEndTestLocal {

using ProcessEnd::Stage;

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Appends to the file named in the environment of the child (exit handlers take no argument).
void note(const char* line)
{
    if (const char* path = std::getenv("PROCESS_END_TEST_FILE")) {
        std::ofstream out(path, std::ios::app);
        out << line << '\n';
    }
}

} // namespace ProcessEndTestLocal

TEST(ProcessEndTest, FinishersRunStageByStageInTheOrderAddedAndEachOnce)
{
    using namespace ProcessEndTestLocal;
    // Whatever this process added before (a pool made by the test main) is done with first.
    ProcessEnd::finish();
    std::vector<std::string> ran;
    ProcessEnd::add(Stage::stores, [&] { ran.push_back("store closed"); });
    ProcessEnd::add(Stage::writes, [&] {
        ran.push_back("first queue flushed");
        // A write queue whose last job handed a task to the workers, and opened a second store.
        ProcessEnd::add(Stage::workers, [&] { ran.push_back("late task waited for"); });
        ProcessEnd::add(Stage::stores, [&] { ran.push_back("second store closed"); });
    });
    ProcessEnd::add(Stage::workers, [&] { ran.push_back("tasks waited for"); });
    ProcessEnd::add(Stage::writes, [&] { ran.push_back("second queue flushed"); });
    ProcessEnd::add(Stage::writes, {});

    ProcessEnd::finish();
    const std::vector<std::string> expected { "tasks waited for", "first queue flushed",
        "late task waited for", "second queue flushed", "store closed", "second store closed" };
    EXPECT_EQ(ran, expected);
    ProcessEnd::finish();
    EXPECT_EQ(ran, expected) << "each finisher runs once";
}

TEST(ProcessEndTest, TheProcessEndsWithItsStatusOnceAWorkersWriteIsWhole)
{
    using namespace ProcessEndTestLocal;
    ProcessEnd::finish();
    char folder[] = "/tmp/process-end-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/work.txt";
    // Large enough that a write cut off by the end shows.
    const std::string payload(4 << 20, 'x');

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("PROCESS_END_TEST_FILE", path.c_str(), 1);
        // The ordinary exit would run this; the quick end does not.
        std::atexit([] { note("exit handler"); });
        std::thread writer([&payload] {
            ::usleep(50000);
            note(payload.c_str());
        });
        ProcessEnd::add(Stage::writes, [&writer] { writer.join(); });
        ProcessEnd::add(Stage::stores, [] { note("closed"); });
        ProcessEnd::end(23);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 23);
    EXPECT_EQ(fileText(path), payload + "\nclosed\n");
    ::unlink(path.c_str());
    ::rmdir(folder);
}
