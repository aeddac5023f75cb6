// CQuondaViewTestAccess: the one door through which tests (and the board's benchmark) reach the
// board's handlers and the state behind its controls, for what no click can show (a handler run
// without a selection, the colour values as the settings keep them, the word a filter holds after
// its field was emptied).
#pragma once

#include "board/quondaview.h"

struct CQuondaViewTestAccess {
    static void LayoutControls(CQuondaView& view, int cx, int cy) { view.LayoutControls(cx, cy); }
    static void OnTimer(CQuondaView& view, int id) { view.OnTimer(id); }
    // Runs every handler that acts on the selected row, as if its button had been pressed.
    static void RunSelectionCommands(CQuondaView& view) {
        view.OnFinish();
        view.OnExclude();
        view.OnEditItem();
        view.OnUp();
        view.OnDown();
        view.OnRestore();
    }
    static void OnFinish(CQuondaView& view) { view.OnFinish(); }
    static void OnRestore(CQuondaView& view) { view.OnRestore(); }
    static void OnUp(CQuondaView& view) { view.OnUp(); }
    static void OnDown(CQuondaView& view) { view.OnDown(); }
    static COLORREF OpenColor(const CQuondaView& view) { return view.m_openColor; }
    static COLORREF DoneColor(const CQuondaView& view) { return view.m_doneColor; }
    static const CString& FilterText(const CQuondaView& view, int k) {
        return view.m_filterText[k];
    }
};
