// CMainFrame: the program's main window. Its client area is the board and its caption names the
// document; it has no maximise box. It takes its place from the settings when it is created,
// kept inside the screen it is on (its window manager's frame too, once the window has one), and
// stores its restored place when it goes.
#pragma once

#include <QRect>
#include <QString>
#include <functional>

#include "framework/framewnd.h"

class CSettingsStore;

class CMainFrame : public CFrameWnd {
    Q_OBJECT
public:
    // Keeps its place in settings, which must outlive the window.
    explicit CMainFrame(CSettingsStore& settings, QWidget* parent = nullptr);

    // The window's place as the settings keep it: the top left corner of the frame, its
    // decoration included, and the size inside the decoration; while the window is maximised
    // or minimised, the place it returns to.
    QRect NormalRect() const;

    // The caption names the list, then this note in parentheses (the last sync, say); empty
    // shows none.
    void SetCaptionNote(const QString& note);
    // Called after each update of the caption: the document may be another one now.
    void SetTitleHandler(std::function<void()> handler) { m_onTitle = std::move(handler); }
    void OnUpdateFrameTitle() override;

protected:
    bool PreCreateWindow(FrameCreateParams& params) override;
    int OnCreate(CCreateContext* context) override;
    void OnDestroy() override;
    bool event(QEvent* event) override;

private:
    // The smallest size the window can take, its menu bar included.
    QSize MinimumFrameSize();
    // Where a window stored at stored opens: inside the available area of its screen, moved
    // first and shrunk only where it is larger than the screen.
    QRect PlaceOnScreen(const QRect& stored);
    // Lets the board be smaller than its form (it scrolls then) where the window's smallest size
    // would not fit in room.
    void ShrinkBoardToFit(const QSize& room);
    // Once the window manager has framed the window: the frame brought inside the screen, the
    // window shrunk by the frame where it no longer fits.
    void FitFrameOnScreen();

    CSettingsStore& m_settings;
    QString m_captionNote;
    std::function<void()> m_onTitle;
    // The frame is fitted once, when it is first known; later the user places the window.
    bool m_frameFitted = false;
};
