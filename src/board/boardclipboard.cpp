#include "board/boardclipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "framework/codepage.h"
#include "store/wholetext.h"
#include "tasks/taskclipboard.h"

void PutTaskOnClipboard(const Task& task) {
    auto* mime = new QMimeData;
    mime->setText(ShownText(task.text, task.wholeText));
    mime->setData(QString::fromLatin1(kTasksMimeType), TasksToClipboard({task}));
    mime->setData(QString::fromLatin1(kTaskFlagsMimeType), TaskFlagsToClipboard({task}));
    QApplication::clipboard()->setMimeData(mime);
}

bool ClipboardOffersTasks() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Asked for by their data, not with hasFormat: on X that lists the clipboard's formats, and
    // listing them makes Qt load every image format plugin to see whether one is an image, even
    // while nothing is on the clipboard (the program asks when its menu is made). A copy of
    // ours never holds an empty list of tasks.
    return mime != nullptr && (!mime->data(QString::fromLatin1(kTasksMimeType)).isEmpty() ||
                               !mime->text().trimmed().isEmpty());
}

ClipboardPaste TasksOnClipboard(CTime now) {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime == nullptr) return {};
    if (mime->hasFormat(QString::fromLatin1(kTasksMimeType))) {
        if (std::optional<std::vector<Task>> tasks =
                TasksFromClipboard(mime->data(QString::fromLatin1(kTasksMimeType)))) {
            // An earlier version's copy has no flags: its tasks come as a text pasted does.
            TakeTaskFlags(mime->data(QString::fromLatin1(kTaskFlagsMimeType)), *tasks);
            return {std::move(*tasks), QString()};
        }
    }
    // Our own type damaged or missing: what the text says.
    TextPaste paste = TasksFromText(mime->text(), now);
    if (!paste.refusal.isEmpty()) return {{}, paste.refusal};
    return {std::move(paste.tasks), QString()};
}
