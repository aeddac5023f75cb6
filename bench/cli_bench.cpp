// quonda-cli as whole processes on a file of 10,000 tasks, from exec to exit: list; due, whose
// tasks all lie in the past, so that every open one is chosen, ordered and printed; and finish,
// which reads the file, changes one task and saves the whole file again.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "store/quondadoc.h"
#include "support/task_table.h"

extern char** environ;

namespace {

// Three quarters open, a quarter finished; texts of about 30 bytes.
QByteArray FullFile() {
    auto doc = FullTable([](int i) {
        return NumberedTask(i, FormatString("task %05d, with a 30-byte text", i).substr(0, 30),
                            i % 4 == 3 ? TASK_DONE : TASK_OPEN);
    });
    return TableToBytes(*doc);
}

// A folder beside the build, so that the save's fsync reaches a real disk.
QTemporaryDir& Folder() {
    static QTemporaryDir dir(QStringLiteral("cli_bench-XXXXXX"));
    return dir;
}

std::string WriteList() {
    static const QByteArray bytes = FullFile();
    const QString path = Folder().filePath(QStringLiteral("full.qndlst"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        return std::string();
    }
    return path.toStdString();
}

// Runs quonda-cli with args, its output thrown away; true when it exits with 0.
bool RunCli(std::vector<std::string> args) {
    args.insert(args.begin(), QUONDA_CLI);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The floor under both: starting the program (the loader and Qt Core) with nothing to do.
void BM_CliVersion(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunCli({"--version"})) state.SkipWithError("--version failed");
    }
}

void BM_CliList(benchmark::State& state) {
    const std::string path = WriteList();
    for (auto _ : state) {
        if (!RunCli({"list", path})) state.SkipWithError("list failed");
    }
}

void BM_CliDue(benchmark::State& state) {
    const std::string path = WriteList();
    for (auto _ : state) {
        if (!RunCli({"due", path})) state.SkipWithError("due failed");
    }
}

void BM_CliFinish(benchmark::State& state) {
    const std::string path = WriteList();
    for (auto _ : state) {
        // Each run finishes the first open task of the same full file.
        state.PauseTiming();
        if (WriteList().empty()) state.SkipWithError("cannot write the list");
        state.ResumeTiming();
        if (!RunCli({"finish", path, "1"})) state.SkipWithError("finish failed");
    }
}

}  // namespace

BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_CliDue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_CliFinish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK_MAIN();
