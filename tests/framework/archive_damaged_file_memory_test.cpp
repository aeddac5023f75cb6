// A damaged task file whose text claims more bytes than the file holds is refused as the damage
// it is before any memory is taken for that text: opened under a memory limit far below the
// length claimed, it still reports the file's format, not a failed allocation.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "store/quondadoc.h"
#include "support/file_bytes.h"
#include "support/scoped_hooks.h"
#include "support/taskfile_fixtures.h"

namespace {

const char kUnexpectedFormat[] = "予期しないファイル形式です。";

// Room for the reading itself, far below every length claimed below.
constexpr rlim_t kHeadroom = 256u << 20;

// The address space the process has now, in bytes; 0 when it cannot be read.
rlim_t AddressSpaceNow() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    if (!(statm >> pages)) return 0;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Opens path in a child process whose address space may grow by kHeadroom at most; the child
// ends with 0 when the user was told exactly that the format is unexpected.
int OpenUnderAMemoryLimit(const QString& path) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const rlim_t now = AddressSpaceNow();
        if (now == 0) {
            std::fprintf(stderr, "cannot read /proc/self/statm\n");
            _exit(3);
        }
        const rlimit limit{now + kHeadroom, now + kHeadroom};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            std::fprintf(stderr, "no memory limit: %s\n", std::strerror(errno));
            _exit(3);
        }
        ScopedHooks hooks;
        CQuondaDoc doc;
        const bool opened = doc.OnOpenDocument(path);
        const QStringList expected(QString::fromUtf8(kUnexpectedFormat));
        if (!opened && hooks.messages() == expected) _exit(0);
        std::fprintf(stderr, "opened: %d, told: %s\n", opened,
                     hooks.messages().join(QLatin1Char('|')).toUtf8().constData());
        _exit(1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ClaimedText {
    const char* name;
    const char* prefix;  // the text's length prefix, in hex; three bytes "abc" follow
};

TEST(DamagedFile, ALengthBeyondTheFileIsRefusedBeforeAnyMemoryIsTaken) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space at start, so no "
                    "limit on it can be low";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ClaimedText claims[] = {
        {"8-bit text, 32-bit length (4 GiB)", "FF FFFF FEFFFFFF"},
        {"8-bit text, 64-bit length (2 GiB)", "FF FFFF FFFFFFFF FFFFFF7F00000000"},
        {"16-bit text, 32-bit length (8 GiB in the code page)", "FF FEFF FF FFFF FEFFFFFF"},
    };
    for (const ClaimedText& claim : claims) {
        SCOPED_TRACE(claim.name);
        const QString path = dir.filePath(QStringLiteral("damaged.qndlst"));
        // One task whose text is the damaged one.
        WriteFileBytes(path, Hex("01000000") + Hex(claim.prefix) + QByteArray("abc"));
        EXPECT_EQ(OpenUnderAMemoryLimit(path), 0);
    }
}

}  // namespace
