// A preload library that makes one system call fail, so that tests reach the error paths of a
// real save. QUONDA_FAIL_CALL names the call (write, fdatasync, fsync or close),
// QUONDA_FAIL_AT which of its calls on files under the folder QUONDA_FAIL_UNDER fails (1 for
// the first) and QUONDA_FAIL_ERRNO the error it fails with. Every other call goes through.
// QUONDA_REPLACE_AFTER_RENAME names a file that another program puts in place of the target of
// the first rename under that folder, right after it: the moment between a save's rename and
// its look at the file it renamed.
// QUONDA_KILL_AT=N instead ends the process with SIGKILL right before the Nth of all those
// calls (write, fdatasync, fsync, close, rename) on files under QUONDA_FAIL_UNDER: a kill at
// a chosen point of a save.
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Plan {
    const char* call = nullptr;
    const char* under = nullptr;
    long at = 0;
    int error = EIO;
    long seen = 0;
    const char* replacement = nullptr;
    long killAt = 0;
    long calls = 0;
};

Plan& ThePlan() {
    static Plan plan = [] {
        Plan p;
        p.call = std::getenv("QUONDA_FAIL_CALL");
        p.under = std::getenv("QUONDA_FAIL_UNDER");
        if (const char* at = std::getenv("QUONDA_FAIL_AT")) p.at = std::atol(at);
        if (const char* error = std::getenv("QUONDA_FAIL_ERRNO")) p.error = std::atoi(error);
        p.replacement = std::getenv("QUONDA_REPLACE_AFTER_RENAME");
        if (const char* kill = std::getenv("QUONDA_KILL_AT")) p.killAt = std::atol(kill);
        return p;
    }();
    return plan;
}

bool IsUnder(int fd, const char* folder) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    return std::strncmp(target, folder, std::strlen(folder)) == 0;
}

// Counts a call on a file under the folder, and dies at the planned one.
void MaybeKill(bool under) {
    Plan& plan = ThePlan();
    if (plan.killAt > 0 && under && ++plan.calls == plan.killAt) raise(SIGKILL);
}

// Counts the call if it is the planned one on a file under the folder; true when it must fail.
bool MustFail(const char* call, int fd) {
    Plan& plan = ThePlan();
    if (plan.killAt > 0 && plan.under != nullptr) {
        const int saved = errno;
        MaybeKill(IsUnder(fd, plan.under));
        errno = saved;
    }
    if (plan.call == nullptr || plan.under == nullptr || std::strcmp(plan.call, call) != 0) {
        return false;
    }
    const int saved = errno;
    const bool under = IsUnder(fd, plan.under);
    errno = saved;
    return under && ++plan.seen == plan.at;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (MustFail("write", fd)) {
        errno = ThePlan().error;
        return -1;
    }
    return next(fd, data, size);
}

int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    if (MustFail("fdatasync", fd)) {
        errno = ThePlan().error;
        return -1;
    }
    return next(fd);
}

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    if (MustFail("fsync", fd)) {
        errno = ThePlan().error;
        return -1;
    }
    return next(fd);
}

// Like a failing close on Linux: the descriptor is gone all the same.
int close(int fd) {
    static const auto next = Next<int (*)(int)>("close");
    const bool fail = MustFail("close", fd);
    const int rc = next(fd);
    if (!fail) return rc;
    errno = ThePlan().error;
    return -1;
}

int rename(const char* from, const char* to) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    Plan& plan = ThePlan();
    if (plan.killAt > 0 && plan.under != nullptr)
        MaybeKill(std::strncmp(to, plan.under, std::strlen(plan.under)) == 0);
    const int rc = next(from, to);
    if (rc == 0 && plan.replacement != nullptr && plan.under != nullptr &&
        std::strncmp(to, plan.under, std::strlen(plan.under)) == 0) {
        const int saved = errno;
        if (next(plan.replacement, to) != 0) {
            std::perror("failing_calls: the replacement after the rename");
            std::abort();
        }
        plan.replacement = nullptr;
        errno = saved;
    }
    return rc;
}

}  // extern "C"
