// Row text stays readable on every colour the colour dialog can give, whatever the palette's
// text colour.
#include "framework/readabletext.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableTextTest, ContrastRatioFollowsWcag) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::red, Qt::red), 1.0, 1e-9);
}

// Light and dark schemes' texts, and grey ones that reach 4.5:1 with neither black nor white on
// a mid-tone row, over a grid of the whole colour cube.
TEST(ReadableTextTest, EveryBackgroundGetsAtLeastFourAndAHalfToOne) {
    const QColor texts[] = {Qt::black,
                            Qt::white,
                            QColor(0xfc, 0xfc, 0xfc),
                            QColor(0xd3, 0xd3, 0xd3),
                            QColor(0x33, 0x33, 0x33),
                            QColor(0x80, 0x80, 0x80)};
    for (const QColor& text : texts) {
        for (int r = 0; r <= 255; r += 15) {
            for (int g = 0; g <= 255; g += 15) {
                for (int b = 0; b <= 255; b += 15) {
                    const QColor background(r, g, b);
                    const QColor chosen = ReadableTextColour(background, text);
                    ASSERT_GE(ContrastRatio(background, chosen), 4.5)
                        << text.name().toStdString() << " on " << background.name().toStdString()
                        << " gave " << chosen.name().toStdString();
                }
            }
        }
    }
}

// The palette's own colour wherever it reads well enough, so a scheme's text is not replaced
// without need.
TEST(ReadableTextTest, KeepsThePaletteTextWhereItReads) {
    struct Case {
        QColor background, text, expected;
    };
    const Case cases[] = {
        {QColor(255, 255, 85), Qt::black, Qt::black},  // light scheme on the to-do yellow
        {QColor(255, 255, 85), QColor(0xfc, 0xfc, 0xfc), Qt::black},  // dark scheme, same row
        {QColor(204, 204, 255), QColor(0xd3, 0xd3, 0xd3), Qt::black},
        {Qt::black, QColor(0xd3, 0xd3, 0xd3), QColor(0xd3, 0xd3, 0xd3)},
        {Qt::blue, QColor(0xfc, 0xfc, 0xfc), QColor(0xfc, 0xfc, 0xfc)},
        {Qt::blue, Qt::black, Qt::white},
        {QColor(0x30, 0x30, 0x30), QColor(0x33, 0x33, 0x33), Qt::white},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadableTextColour(c.background, c.text), c.expected)
            << c.text.name().toStdString() << " on " << c.background.name().toStdString();
    }
}

}  // namespace
