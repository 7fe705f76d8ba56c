#pragma once

// This process and every process below it (the web engine's zygote and the renderers it forks),
// and what they cost: PSS and CPU. The benchmarks count the whole tree.

#include "eventwait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>

#include <unistd.h>

namespace benchtree {

// The fields of /proc/PID/stat after the command name (the state first); empty when the process
// is gone.
inline QList<QByteArray> statFields(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

inline QList<qint64> processTree() {
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, qint64> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (!fields.isEmpty())
            parentOf.insert(pid, fields.value(1).toLongLong());
    }
    QList<qint64> tree{self};
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (tree.contains(it.value()) && !tree.contains(it.key())) {
                tree.append(it.key());
                grown = true;
            }
        }
    }
    return tree;
}

inline qint64 pssKiB(const QList<qint64>& pids) {
    qint64 total = 0;
    for (qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return total;
}

inline qint64 cpuTicks(const QList<qint64>& pids) {
    qint64 total = 0;
    for (qint64 pid : pids) {
        const QList<QByteArray> fields = statFields(pid);
        total += fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
    }
    return total;
}

inline double coresBusy(int milliseconds) {
    const QList<qint64> pids = processTree();
    const qint64 before = cpuTicks(pids);
    QElapsedTimer clock;
    clock.start();
    benchwait::wait(milliseconds);
    const qint64 ticks = cpuTicks(pids) - before;
    return double(ticks) / double(sysconf(_SC_CLK_TCK)) / (double(clock.elapsed()) / 1000.0);
}

} // namespace benchtree
