// CListBox: a list box of code page 932 texts. A sorted one places each added row in ascending
// order of its bytes: a space before the digits, the digits in their numeric order, and kana
// and kanji in the order of the code page. Shift+F10 opens its context menu, as the menu key
// does.
#pragma once

#include <QListWidget>

#include "framework/cstring.h"

class CListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CListBox(bool sorted, QWidget* parent = nullptr);

    // Adds a row (in its sorted place, or at the end) and returns its index.
    int AddString(const CString& text);
    // The same row, shown as shown rather than as its bytes read: in the sorted list it stands
    // where its bytes put it.
    int AddString(const CString& text, const QString& shown);
    void ResetContent();
    int GetCount() const;
    // The row's bytes as they were added.
    CString GetText(int index) const;
    // A number kept with a row (0 until set), which travels with it wherever sorting puts it.
    void SetItemData(int index, int data);
    int GetItemData(int index) const;
    void DeleteString(int index);
    // The selected row, or -1.
    int GetCurSel() const;

signals:
    // The user double-clicked a row, or pressed Enter on the selected row; the row is selected.
    void DblClk();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_sorted;
};
