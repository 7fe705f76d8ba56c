#pragma once

#include "moviecheck.h"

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
// and writes the technician's report: problems that a child would meet, warnings, what was found
// inside the movies, and the count of activities per year, discipline and kind. Every movie the
// collection uses is read (see MovieCheck); `progress` hears how far that is.
ReportOutput runCollectionReport(const QString& collection, const ProgramHost& host,
                                 const MovieProgress& progress = {});

} // namespace lancador
