/*
 * Decides whether a typed text can be stored, and in what form. Characters outside the code page
 * lead to a refusal that names them, unless the held text has them too; otherwise the code-page
 * bytes and the text to keep whole are returned together.
 */
#include "tasks/itemtext.h"

#include <QStringList>
#include <algorithm>

#include "framework/codepage.h"
#include "programtext.h"
#include "store/wholetext.h"

ItemTextReading ReadItemText(const QString& typed, const QString& held) {
    ItemTextReading reading;
    if (typed.isEmpty()) {
        reading.refusal = ProgramText::Tr(ProgramText::kItemTextEmpty);
        return reading;
    }
    QStringList outside = CharactersOutsideCodePage(typed);
    // An edit may keep or repeat characters the task already had; only new ones count against it.
    if (!held.isEmpty()) {
        const QStringList kept = CharactersOutsideCodePage(held);
        outside.erase(std::remove_if(outside.begin(), outside.end(),
                                     [&](const QString& c) { return kept.contains(c); }),
                      outside.end());
    }
    if (outside.isEmpty()) {
        reading.text = AnsiFromQString(typed);
        reading.wholeText = WholeTextToKeep(typed);
        return reading;
    }
    // With its code point: a variation selector or a joiner shows as nothing.
    QString named;
    for (const QString& character : outside) {
        // Four is the least width: U+00E9 gives 00E9, while U+1F600 keeps its five digits.
        const QString codePoint =
            QStringLiteral("%1").arg(character.toUcs4().value(0), 4, 16, QLatin1Char('0'));
        named +=
            ProgramText::Tr(ProgramText::kOutsideCharacter).arg(character, codePoint.toUpper());
    }
    reading.refusal = ProgramText::Tr(ProgramText::kItemTextNotInCodePage).arg(named);
    return reading;
}
