// Only regular files are opened or replaced: a FIFO, a device or a socket named like a task file
// is refused at once, without waiting on it, and stays what it was; the document is untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "store/quondadoc.h"
#include "support/scoped_hooks.h"
#include "support/task_table.h"

namespace {

const char kAccessDenied[] = " へのアクセスは拒否されました。";

struct Special {
    std::string name;
    // Makes the thing in folder and returns its path; an empty path skips the case.
    std::function<QString(const QDir& folder, int& keepOpen)> make;
};
void PrintTo(const Special& c, std::ostream* os) {
    *os << c.name;
}

class SpecialFile : public ::testing::Test, public ::testing::WithParamInterface<Special> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AddTask(*m_doc, TaskOf("earlier", TASK_DONE, 1, 1, 1600000000, 1650000000));
        AddTask(*m_doc, TaskOf("second", TASK_OPEN, 0, 0, 1600000001, 0));
        m_doc->SetPathName(QStringLiteral("/earlier/path.qndlst"));
        m_before = TableToBytes(*m_doc);
        m_path = GetParam().make(QDir(m_dir.path()), m_keepOpen);
        if (m_path.isEmpty()) GTEST_SKIP() << "cannot be made here: " << std::strerror(errno);
        ASSERT_EQ(lstat(QFile::encodeName(m_path).constData(), &m_made), 0);
        m_entries = Entries();
        // A step that blocks on the file ends the test run with SIGALRM instead of hanging it.
        alarm(30);
    }
    void TearDown() override {
        alarm(0);
        if (m_keepOpen >= 0) close(m_keepOpen);
    }

    void ExpectRefused(const ScopedHooks& hooks) {
        EXPECT_EQ(hooks.events(),
                  QStringList("message: " + m_path + QString::fromUtf8(kAccessDenied)));
        EXPECT_EQ(TableToBytes(*m_doc), m_before);
        EXPECT_EQ(m_doc->GetPathName(), QStringLiteral("/earlier/path.qndlst"));
        // Still the same thing, and nothing beside it.
        struct stat now;
        ASSERT_EQ(lstat(QFile::encodeName(m_path).constData(), &now), 0);
        EXPECT_EQ(now.st_mode, m_made.st_mode);
        EXPECT_EQ(now.st_ino, m_made.st_ino);
        EXPECT_EQ(now.st_rdev, m_made.st_rdev);
        EXPECT_EQ(Entries(), m_entries);
    }

    QStringList Entries() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CQuondaDoc> m_doc = std::make_unique<CQuondaDoc>();
    QByteArray m_before;
    QString m_path;
    int m_keepOpen = -1;
    struct stat m_made {};
    QStringList m_entries;
};

class SpecialFileOpened : public SpecialFile {};
class SpecialFileSavedOver : public SpecialFile {};

TEST_P(SpecialFileOpened, IsRefused) {
    ScopedHooks hooks;
    EXPECT_FALSE(m_doc->OnOpenDocument(m_path));
    ExpectRefused(hooks);
}

TEST_P(SpecialFileSavedOver, IsRefused) {
    ScopedHooks hooks;
    m_doc->SetModifiedFlag(true);
    EXPECT_FALSE(m_doc->OnSaveDocument(m_path));
    ExpectRefused(hooks);
    EXPECT_TRUE(m_doc->IsModified());
}

QString MakeFifo(const QDir& folder) {
    const QString path = folder.filePath(QStringLiteral("fifo.qndlst"));
    return mkfifo(QFile::encodeName(path).constData(), 0644) == 0 ? path : QString();
}

const Special kMadeHere[] = {
    Special{"Fifo", [](const QDir& folder, int&) { return MakeFifo(folder); }},
    // With a writer an open would not block, and the FIFO would read as an empty list.
    Special{
        "FifoWithAWriter",
        [](const QDir& folder, int& keepOpen) {
            const QString path = MakeFifo(folder);
            keepOpen = open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            return path;
        },
    },
    Special{
        "LinkToAFifo",
        [](const QDir& folder, int&) {
            MakeFifo(folder);
            const QString path = folder.filePath(QStringLiteral("link.qndlst"));
            return symlink("fifo.qndlst", QFile::encodeName(path).constData()) == 0 ? path
                                                                                    : QString();
        },
    },
    Special{
        "Socket",
        [](const QDir& folder, int& keepOpen) {
            const QString path = folder.filePath(QStringLiteral("socket.qndlst"));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
                return QString();
            }
            std::memcpy(address.sun_path, name.constData(), name.size());
            keepOpen = socket(AF_UNIX, SOCK_STREAM, 0);
            return bind(keepOpen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                       ? path
                       : QString();
        },
    },
    // The null device, made afresh so that a failing save could not harm the system's.
    Special{
        "DeviceNode",
        [](const QDir& folder, int&) {
            const QString path = folder.filePath(QStringLiteral("null.qndlst"));
            return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                       ? path
                       : QString();
        },
    },
};
// The system's own devices are only ever opened: a save that went wrong would harm the system.
const Special kSystemDevices[] = {
    Special{"DevNull", [](const QDir&, int&) { return QStringLiteral("/dev/null"); }},
    Special{"DevZero", [](const QDir&, int&) { return QStringLiteral("/dev/zero"); }},
};

std::string CaseName(const ::testing::TestParamInfo<Special>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(MadeHere, SpecialFileOpened, ::testing::ValuesIn(kMadeHere), CaseName);
INSTANTIATE_TEST_SUITE_P(SystemDevices, SpecialFileOpened, ::testing::ValuesIn(kSystemDevices),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(MadeHere, SpecialFileSavedOver, ::testing::ValuesIn(kMadeHere), CaseName);

}  // namespace
