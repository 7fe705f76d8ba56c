#pragma once

#include <QByteArray>
#include <QString>

namespace lancador {

struct ProgramHost;

struct ReportOutput {
    QByteArray text; // UTF-8, in Portuguese
    // 0: nothing would fail for a child; 1: something would; 2: the collection cannot be read.
    int exitCode = 0;
};

// Checks a collection the way the launcher reads it (the same path resolver and catalogue engine)
// and writes the technician's report: problems that a child would meet, warnings, and the count of
// activities per year, discipline and kind.
ReportOutput runCollectionReport(const QString& collection, const ProgramHost& host);

} // namespace lancador
