// quonda-cli run as a process, the way a shell runs it.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <functional>

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program with args in Tokyo's time zone and a UTF-8 locale; environment entries
// "NAME=value" are added to or replace those. inChild runs in the child before the program.
inline CliRun RunCliProcess(const QStringList& args, const QStringList& environment = {},
                            const std::function<void()>& inChild = {}) {
    QProcess process;
    if (inChild) process.setChildProcessModifier(inChild);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : QStringList{"TZ=Asia/Tokyo", "LC_ALL=C.UTF-8"} + environment) {
        const int eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUONDA_CLI), args);
    // A run that has not ended by then hangs: never read as a clean exit.
    const bool ended = process.waitForFinished(60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    CliRun run;
    run.exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    if (!ended) run.err += "(quonda-cli still running after 60 s: killed)\n";
    return run;
}
