#include "framework/framewnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "framework/doctemplate.h"

namespace {

// Drops urls on frame as a file manager would; true when the frame took the drop.
bool Drop(CFrameWnd& frame, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// Only local files are opened; a link to anything else is not a file the program can keep.
TEST(FrameWnd, DroppedLocalFilesAreOpenedAndOtherLinksIgnored) {
    CFrameWnd frame(QStringLiteral("Test"));
    QStringList opened;
    frame.SetMainWindowHandlers([] { return false; },
                                [&opened](const QString& path) {
                                    opened << path;
                                    return OpenResult::Opened;
                                });
    frame.DragAcceptFiles();

    EXPECT_FALSE(Drop(frame, {QUrl(QStringLiteral("https://example.com/list.qndlst"))}));
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_TRUE(Drop(frame, {QUrl(QStringLiteral("https://example.com/list.qndlst")),
                             QUrl::fromLocalFile(QStringLiteral("/tmp/a.qndlst")),
                             QUrl(QStringLiteral("smb://server/share/b.qndlst"))}));
    EXPECT_EQ(opened, QStringList({QStringLiteral("/tmp/a.qndlst")}));
}

}  // namespace
