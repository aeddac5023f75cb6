// A translator that answers every text with its context before it ("[Menu]&File"), so a test
// sees which texts are read through Qt's translation and under which context; installed for
// the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

class ScopedContextTranslator : public QTranslator {
public:
    ScopedContextTranslator() { EXPECT_TRUE(QCoreApplication::installTranslator(this)); }
    ~ScopedContextTranslator() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        return QStringLiteral("[%1]%2").arg(QString::fromUtf8(context),
                                            QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};
