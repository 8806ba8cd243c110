#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// A run of the program (or of the save driver) with the fault injector preloaded, watching the
// files under one folder: its status, standard error, the calls it made there and whether the
// fault fired.
struct FaultRun {
    int status = -1;
    bool crashed = false; // ended by a signal (a kill the injector made, for one)
    QByteArray err;
    QMap<QString, long> counts;
    QString fired; // "CALL N ERRNO" when the fault fired
    qint64 pid = 0;
};

// What the injector is told: the call to fail (empty: only count), which one, and how.
struct Fault {
    QString call;
    long nth = 0;
    int error = 0;
    bool kill = false;
};

inline FaultRun runWithFault(const QString& program, const QStringList& arguments,
                             const QString& watched, const QString& log, const Fault& fault) {
    QFile::remove(log);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", QStringLiteral(TEXTCONVERT_FAULTINJECT));
    // The injector comes before a sanitizer's runtime in the list of libraries.
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS",
                       (asan.isEmpty() ? QString() : asan + ':') + "verify_asan_link_order=0");
    environment.insert("FAULTINJECT_DIR", watched);
    environment.insert("FAULTINJECT_LOG", log);
    // The spill of a large in-place write goes under the watched folder too.
    environment.insert("TMPDIR", watched + "/tmp");
    if (!fault.call.isEmpty()) {
        environment.insert("FAULTINJECT_CALL", fault.call);
        environment.insert("FAULTINJECT_NTH", QString::number(fault.nth));
        environment.insert("FAULTINJECT_ERRNO", QString::number(fault.error));
        if (fault.kill)
            environment.insert("FAULTINJECT_KILL", "1");
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    FaultRun run;
    run.pid = process.processId();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        run.err = "did not finish";
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.err = process.readAllStandardError();
    QFile logFile(log);
    if (logFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : logFile.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 4 && words[0] == "fired")
                run.fired = QString::fromLatin1(line.mid(6));
            else if (words.size() == 2)
                run.counts[QString::fromLatin1(words[0])] += words[1].toLong();
        }
    }
    return run;
}

// The sum of a run's counted calls.
inline long allCalls(const FaultRun& run) {
    long sum = 0;
    for (const long count : run.counts)
        sum += count;
    return sum;
}

// Runs the work for each index from 0 to count on a few threads.
template <typename Work> void inParallel(qsizetype count, const Work& work) {
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    const int workers = std::clamp(QThread::idealThreadCount() / 2, 1, 8);
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
}

// Every file under a folder, by its path from there.
inline QSet<QString> filesUnder(const QString& folder) {
    QSet<QString> names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        names.insert(base.relativeFilePath(it.next()));
    return names;
}
