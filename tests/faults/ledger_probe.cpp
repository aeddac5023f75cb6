// Opens a task file and changes it as a writer of the list would, saving after each change:
// seeded random finishes, restores, excludes, edits, moves and adds. The ledger tests run it
// under the failing_calls library to kill it at a chosen point of a save, or to fail one call.
// A failed save does not stop it: the next change is saved with it, as in the window. Exits 0
// when every save succeeded, 1 when one failed, 2 when the file could not be read.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "framework/hooks.h"
#include "store/quondadoc.h"
#include "tasks/boardcommands.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ledger_probe <list> <seed> <changes>\n");
        return 2;
    }
    FrameworkHooks().messageBox = [](const QString& text, MessageIcon, MessageButtons) {
        std::printf("%s\n", text.toUtf8().constData());
        return IDOK;
    };
    const QString path = QString::fromLocal8Bit(argv[1]);
    auto doc = std::make_unique<CQuondaDoc>();
    if (!doc->OnOpenDocument(path)) return 2;
    doc->SetPathName(path, false);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])));
    const int changes = std::atoi(argv[3]);
    bool failed = false;
    for (int c = 0; c < changes; ++c) {
        CQuondaDoc& d = *doc;
        const int s = d.m_count > 0 ? static_cast<int>(random() % unsigned(d.m_count)) : 0;
        switch (random() % 6) {
            case 0:
                if (d.m_state[s] == TASK_OPEN) d.m_state[s] = TASK_DONE;
                break;
            case 1:
                if (d.m_state[s] == TASK_DONE) d.m_state[s] = TASK_OPEN;
                break;
            case 2:
                if (d.m_state[s] == TASK_DONE) d.m_state[s] = TASK_EXCLUDED;
                break;
            case 3:
                d.m_text[s] += "+";
                // An edit that keeps a text whole keeps it in both forms.
                if (!d.m_wholeText[s].isEmpty()) d.m_wholeText[s] += QLatin1Char('+');
                break;
            case 4:
                SwapTasks(d, s, (s + 1) % std::max(1, d.m_count));
                break;
            default:
                if (d.m_count < MAX_TASKS) {
                    d.m_text[d.m_count] = "new " + std::to_string(random() % 100000);
                    d.m_state[d.m_count] = TASK_OPEN;
                    ++d.m_count;
                }
        }
        if (d.SaveToOwnFile() != SaveResult::Saved) failed = true;
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}
