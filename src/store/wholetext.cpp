/*
 * Compares texts by converting them to the code page and back: a text that does not survive the
 * round trip is kept whole, and a kept text is shown only while converting it still gives the
 * stored code-page text.
 */
#include "store/wholetext.h"

#include "framework/codepage.h"

QString WholeTextToKeep(const QString& text) {
    return WholeTextToKeep(text, AnsiFromQString(text));
}

QString WholeTextToKeep(const QString& text, const CString& ansi) {
    if (text.isEmpty() || QStringFromAnsi(ansi) == text) return QString();
    return text;
}

bool WholeTextHolds(const CString& text, const QString& whole) {
    return !whole.isEmpty() && AnsiFromQString(whole) == text;
}

QString ShownText(const CString& text, const QString& whole) {
    return WholeTextHolds(text, whole) ? whole : QStringFromAnsi(text);
}

std::string ShownTextUtf8(const CString& text, const QString& whole) {
    return WholeTextHolds(text, whole) ? whole.toUtf8().toStdString() : Utf8FromAnsi(text);
}
