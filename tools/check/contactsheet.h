#pragma once

#include "playcheck.h"

#include <QString>

#include <vector>

namespace lancador {

// What the sheet's heading says of the run.
struct SheetFacts {
    QString collection;
    int moviesPlayed = 0;
    int seconds = 0;    // how long each movie played
    QString elapsed;    // the whole run, as the terminal shows it
    bool clicks = true; // the movies were clicked after their seconds
};

// Writes the contact sheet of a played collection as one HTML page at `path`, with its pictures
// beside it in "imagens/" and nothing from elsewhere: at the top every problem, naming its activity,
// its file and what went wrong (after which click), and the activities that answered none of their
// clicks; then the activities grouped as `entries` are (in order), each with its pictures (when
// shown, after its seconds and after its clicks), title, code, file, badge and what its clicks
// found, and buttons that show one badge only. In Portuguese. False when the file cannot be
// written.
bool writeContactSheet(const QString& path, const std::vector<PlayEntry>& entries, const SheetFacts& facts);

} // namespace lancador
