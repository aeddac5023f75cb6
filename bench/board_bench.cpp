// The board at 10,000 tasks: a whole command (finish one task: table change, save to a real file,
// rebuild into the real list views) against the same command without the ledger and against a
// save of the same bytes by hand plus building the rows alone; the undo and the redo of that command as whole steps too, and what 100 steps of
// history keep; a rebuild of the lists against building the rows alone; the board following its
// file after another program replaced it; and the memory of a program holding a full board
// against one holding an empty board.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "board/boardhistory.h"
#include "board/quondaview.h"
#include "board/view_access.h"
#include "framework/documentfollower.h"
#include "framework/fonts.h"
#include "framework/framewnd.h"
#include "framework/modellistbox.h"
#include "framework/profile.h"
#include "no_ledger_doc.h"
#include "programresources.h"
#include "resource.h"
#include "save_by_hand.h"
#include "support/task_table.h"
#include "tasks/boardcommands.h"
#include "tasks/listbuilder.h"

namespace {

// Every tenth task finished, texts of 20 to 40 bytes in code page 932 with a few separators.
template <typename Doc = CQuondaDoc>
std::unique_ptr<CQuondaDoc> MakeTable(int count) {
    auto doc = std::make_unique<Doc>();
    // 牛乳を買う, 報告書を書く, 電話する
    const char* words[] = {"\x8B\x8D\x93\xFB\x82\xF0\x94\x83\x82\xA4",
                           "\x95\xF1\x8D\x90\x8F\x91\x82\xF0\x8F\x91\x82\xAD", "meeting with bread",
                           "-section", "\x93\x64\x98\x62\x82\xB7\x82\xE9"};
    for (int i = 0; i < count; ++i) {
        AddTask(*doc, TaskOf(FormatString("%s no. %05d", words[i % 5], i),
                             i % 10 == 9 ? TASK_DONE : TASK_OPEN, i % 3 == 0, i % 2,
                             1700000000 + int64_t{i} * 3600, 1700000000 + int64_t{i} * 1800));
    }
    return doc;
}

// A folder beside the build, so that fsync reaches a real disk rather than a memory file system.
QTemporaryDir& Folder() {
    static QTemporaryDir dir(QStringLiteral("board_bench-XXXXXX"));
    return dir;
}

// A board in its frame on the offscreen screen, over a document saved in Folder().
struct Board {
    // Without the ledger: the baseline of what the ledger costs a command.
    explicit Board(int count, const QString& fileName, bool ledger = true)
        : doc(ledger ? MakeTable(count) : MakeTable<NoLedgerDoc>(count)) {
        if (!fileName.isEmpty()) {
            const QString path = Folder().filePath(fileName);
            doc->SetPathName(path);
            doc->SetTitle(fileName);
            doc->OnSaveDocument(path);
        } else {
            doc->SetTitle(QStringLiteral("無題"));
        }
        frame = std::make_unique<CFrameWnd>(QStringLiteral("Quonda"));
        view = new CQuondaView(doc.get(), settings, frame.get());
        frame->SetActiveView(view);
        frame->resize(900, 650);
        view->OnInitialUpdate();
        frame->show();
        QApplication::processEvents();
    }
    // Lays out and paints what the last change left to do, as the event loop would next.
    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    CSettingsStore settings{QStringLiteral("board_bench"), QStringLiteral("board_bench")};
    std::unique_ptr<CQuondaDoc> doc;
    std::unique_ptr<CFrameWnd> frame;
    CQuondaView* view;
};

// Finishes the first to-do row through the board's handler. Between iterations, untimed, the
// task is opened again and the lists rebuilt so that each run finishes the same task.
void FinishCommand(benchmark::State& state, bool settle, bool ledger = true) {
    Board board(MAX_TASKS, ledger ? QStringLiteral("finish.qndlst") : QStringLiteral("bare.qndlst"),
                ledger);
    CQuondaView* view = board.view;
    const int slot = view->OpenRowSlots()[0];
    auto* openList = qobject_cast<CModelListBox*>(view->GetDlgItem(IDC_OPEN_LIST));
    for (auto _ : state) {
        state.PauseTiming();
        RestoreItem(*board.doc, slot);
        view->RefreshLists();
        openList->SetCurSel(0);
        Board::Settle();
        state.ResumeTiming();
        CQuondaViewTestAccess::OnFinish(*view);
        if (settle) Board::Settle();
    }
    if (board.doc->IsModified()) state.SkipWithError("save failed");
}

void BM_FinishCommand(benchmark::State& state) {
    FinishCommand(state, false);
}

void BM_FinishCommandWithoutLedger(benchmark::State& state) {
    FinishCommand(state, false, false);
}

void BM_FinishCommandLaidOutAndPainted(benchmark::State& state) {
    FinishCommand(state, true);
}

// The finish of the first to-do row put back (undo), or made again after that (redo), as a whole
// step: the table, the save to the real file, the rebuilt lists and the selection. The command
// itself (and for the redo its undo) runs untimed before each.
void HistoryStep(benchmark::State& state, bool redo) {
    Board board(MAX_TASKS, QStringLiteral("history.qndlst"));
    CQuondaView* view = board.view;
    auto* openList = qobject_cast<CModelListBox*>(view->GetDlgItem(IDC_OPEN_LIST));
    for (auto _ : state) {
        state.PauseTiming();
        openList->SetCurSel(0);
        CQuondaViewTestAccess::OnFinish(*view);
        if (redo) view->OnEditUndo();
        Board::Settle();
        state.ResumeTiming();
        if (redo) {
            view->OnEditRedo();
        } else {
            view->OnEditUndo();
        }
        state.PauseTiming();
        // Back to the open task for the next run.
        if (redo) view->OnEditUndo();
        state.ResumeTiming();
    }
    if (board.doc->IsModified()) state.SkipWithError("save failed");
}

void BM_UndoFinish(benchmark::State& state) {
    HistoryStep(state, false);
}

void BM_RedoFinish(benchmark::State& state) {
    HistoryStep(state, true);
}

// What the history keeps after 100 commands at 10,000 tasks (finish and restore in turn): the
// steps with their texts, counted by the history itself.
void BM_HistoryOf100Steps(benchmark::State& state) {
    Board board(MAX_TASKS, QString());
    CQuondaView* view = board.view;
    auto* openList = qobject_cast<CModelListBox*>(view->GetDlgItem(IDC_OPEN_LIST));
    auto* doneList = qobject_cast<CModelListBox*>(view->GetDlgItem(IDC_DONE_LIST));
    for (auto _ : state) {
        for (int i = 0; i < BoardHistory::kStepLimit; ++i) {
            if (i % 2 == 0) {
                openList->SetCurSel(0);
                CQuondaViewTestAccess::OnFinish(*view);
            } else {
                doneList->SetCurSel(0);
                CQuondaViewTestAccess::OnRestore(*view);
            }
        }
    }
    state.counters["steps"] = view->History().Count();
    state.counters["kept_KB"] = static_cast<double>(view->History().KeptBytes()) / 1024.0;
}

// The same bytes written by hand (write, fsync, rename, folder sync), then the rows built alone.
void BM_SaveByHandPlusBuildListRows(benchmark::State& state) {
    auto doc = MakeTable(MAX_TASKS);
    FinishItem(*doc, 0, CTime(1735606800));
    const QByteArray bytes = TableToBytes(*doc);
    const QByteArray path = Folder().filePath(QStringLiteral("byhand.qndlst")).toLocal8Bit();
    const QByteArray folder = Folder().path().toLocal8Bit();
    for (auto _ : state) {
        if (!SaveByHand(bytes, path, folder)) state.SkipWithError("write by hand failed");
        ListRows rows = BuildListRows(*doc, FilterSettings{});
        benchmark::DoNotOptimize(rows);
    }
}

// Another program put a new version of the 10,000-task file in place (untimed: a file renamed
// over it, two versions in turn); timed, what follows once the watcher's events have settled:
// the look at the file, reading it into a blank table, taking it over, rebuilding both lists,
// laid out and painted. The settle wait itself (250 ms by default) is not counted.
void BM_ReloadAfterOutsideChange(benchmark::State& state) {
    Board board(MAX_TASKS, QStringLiteral("reload.qndlst"));
    CDocumentFollower follower(
        *board.doc, [&board] { board.view->OnUpdate(); }, [] { return true; });
    board.doc->SetPathChangedHandler([&follower] { follower.Follow(); });
    board.doc->SetPathName(board.doc->GetPathName(), false);
    QByteArray versions[2];
    for (int v = 0; v < 2; ++v) {
        auto table = MakeTable(MAX_TASKS);
        FinishItem(*table, v, CTime(1735606800));
        versions[v] = TableToBytes(*table);
    }
    const QString path = board.doc->GetPathName();
    const QByteArray temp = (path + QStringLiteral(".other")).toLocal8Bit();
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(QString::fromLocal8Bit(temp));
        if (!file.open(QIODevice::WriteOnly) || file.write(versions[v]) != versions[v].size()) {
            state.SkipWithError("the other version could not be written");
        }
        file.close();
        std::rename(temp.constData(), path.toLocal8Bit().constData());
        v = 1 - v;
        state.ResumeTiming();
        follower.Check();
        Board::Settle();
    }
    if (board.doc->m_state[1 - v] != TASK_DONE) state.SkipWithError("not read again");
}

void BM_BuildListRows(benchmark::State& state) {
    auto doc = MakeTable(MAX_TASKS);
    for (auto _ : state) {
        ListRows rows = BuildListRows(*doc, FilterSettings{});
        benchmark::DoNotOptimize(rows);
    }
}

void BM_RefreshLists(benchmark::State& state) {
    Board board(MAX_TASKS, QString());
    for (auto _ : state) board.view->RefreshLists();
}

void BM_RefreshListsLaidOutAndPainted(benchmark::State& state) {
    Board board(MAX_TASKS, QString());
    for (auto _ : state) {
        board.view->RefreshLists();
        Board::Settle();
    }
}

// Resident memory of a fresh program holding a board over state.range(0) tasks, both lists
// filled and shown: each run starts this program again to measure that alone.
std::string g_self;

void BM_ProgramMemory(benchmark::State& state) {
    long rssKb = 0;
    long peakKb = 0;
    for (auto _ : state) {
        const std::string command = g_self + " --board-memory=" + std::to_string(state.range(0));
        FILE* child = popen(command.c_str(), "r");
        if (child == nullptr || std::fscanf(child, "%ld %ld", &rssKb, &peakKb) != 2) {
            state.SkipWithError("the measuring program failed");
        }
        if (child != nullptr) pclose(child);
    }
    state.counters["rss_MB"] = rssKb / 1024.0;
    state.counters["peak_MB"] = peakKb / 1024.0;
}

// A field of /proc/self/status in kB, or -1.
long StatusKb(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, std::strlen(field)) == 0) {
            kb = std::strtol(line + std::strlen(field), nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

int ListCount(const CQuondaView& view, int id) {
    return qobject_cast<CModelListBox*>(view.GetDlgItem(id))->GetCount();
}

int MeasureBoardMemory(int count) {
    Board board(count, QString());
    for (int i = 0; i < 5; ++i) Board::Settle();
    if (ListCount(*board.view, IDC_OPEN_LIST) + ListCount(*board.view, IDC_DONE_LIST) <
        count - count / 5) {
        return 1;
    }
    std::printf("%ld %ld\n", StatusKb("VmRSS:"), StatusKb("VmHWM:"));
    return 0;
}

}  // namespace

BENCHMARK(BM_FinishCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FinishCommandWithoutLedger)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FinishCommandLaidOutAndPainted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoFinish)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedoFinish)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryOf100Steps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveByHandPlusBuildListRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReloadAfterOutsideChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildListRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshListsLaidOutAndPainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgramMemory)->Arg(0)->Arg(MAX_TASKS)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The board keeps its settings in the bench's folder, not the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder().path());
    // And the lists' ledgers too.
    qputenv("XDG_DATA_HOME", Folder().filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    RegisterProgramResources();
    InstallFontSubstitutions();
    g_self = QCoreApplication::applicationFilePath().toStdString();
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--board-memory=", 15) == 0) {
            return MeasureBoardMemory(std::atoi(argv[i] + 15));
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
