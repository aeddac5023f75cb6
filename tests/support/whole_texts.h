// Texts code page 932 cannot hold, as a server or another device brings them: an emoji, Latin
// accents, either mixed with Japanese, and a wave dash as input methods type it. The list file
// holds their code-page form; the ledger keeps them whole.
#pragma once

#include <QString>
#include <vector>

#include "framework/codepage.h"
#include "store/quondadoc.h"

inline const std::vector<QString>& WholeTexts() {
    static const std::vector<QString> texts = {
        QStringLiteral(
            "\u2615 \u30b3\u30fc\u30d2\u30fc\u8c46\u3092\u8cb7\u3046"),  // ☕ コーヒー豆を買う
        QStringLiteral("Caf\u00e9 au lait"),
        QStringLiteral("M\u00fcller anrufen"),
        QStringLiteral("\u4f1a\u8b70 \U0001F5D3 Zo\u00eb"),  // 会議 🗓 Zoë
        QStringLiteral("\u6ce2\u301c"),                      // 波〜
    };
    return texts;
}

// Gives slot the text whole, and its code-page form.
inline void SetWholeText(CQuondaDoc& doc, int slot, const QString& text) {
    doc.m_text[slot] = AnsiFromQString(text);
    doc.m_wholeText[slot] = text;
}
