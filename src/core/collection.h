#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// The facts of a collection that the windows, the catalogue query, the checker and the sample
// generator share, kept here once: the school years and disciplines as the menus offer them and
// as the catalogue stores them, the interface movies, the folder and file names, the collection's
// two folder strings (BaseDir, ConfigDir) and the session's choices (CurrentSerie,
// CurrentDiscipline).
namespace lancador::collection {

// A school year of "Fundamental I" as the year menu offers it.
struct Year {
    QString code;      // what CurrentSerie holds and the catalogue's serie stores: "1A" .. "5A"
    QString title;     // "1º Ano": the tile's label, and the start of the windows' captions
    QString tileMovie; // the tile's movie in the config folder; years 3 to 5 spell "ANO" upper-case
    int slot;          // the tile's selection counter slot in the year menu (slot 4 is unused)
};

// The five years in menu order.
const std::array<Year, 5>& years();

// The year with this code (exact, case-sensitive), or nullptr.
const Year* findYear(QStringView code);

// The discipline menu's caption for a year code: "3º Ano - Fundamental I"; empty for any other code.
QString yearCaption(QStringView code);

// A discipline tile of the discipline menu.
struct Discipline {
    QString stored;              // what CurrentDiscipline holds: "Matemática", ..., "ESSO"
    QString caption;             // the tile's label: "Geografia/História" for "ESSO"
    QString shortCaption;        // a column title in the checker's tables: "Geo/Hist"
    QString tileMovie;           // the tile's movie in the config folder
    QStringList catalogueValues; // the catalogue's disciplina values the tile lists
};

// The six disciplines in menu order; a tile's selection counter slot is its position plus one.
const std::array<Discipline, 6>& disciplines();

// "ESSO": Geografia and História together, listed as rows of either.
const Discipline& combinedDiscipline();
// "Inglês": the discipline years 1 and 2 do not have.
const Discipline& englishDiscipline();

// Whether the discipline menu offers English for a year code: not in years 1 and 2.
bool offersEnglish(QStringView yearCode);

// The discipline tile whose rows carry this catalogue disciplina value, or nullptr.
const Discipline* disciplineListing(QStringView disciplina);

// The catalogue's tipo of a lesson: "lumarend". Rows of any other tipo are quizzes.
QString lessonKind();

// The folder of the interface movies and the catalogue, below the collection's root: "config".
// The year menu's inner size at scale 1, in pixels: the size it was drawn at for 800x600 screens.
// The windows' scale is chosen to fit it to the screen.
inline constexpr QSize mainWindowSize{790, 536};

QString configFolder();
// The catalogue file in the config folder: "dorvi.xml".
QString catalogueFile();

// The interface movies, each in the config folder.
QString logoMovie();    // "logo.swf": the logo of the menus and the activity list
QString okMovie();      // "Ok.swf": the menus' OK button
QString exitMovie();    // "Sair.swf": the year menu's exit button
QString backMovie();    // "Voltar.swf": the back button of the discipline menu and activity list
QString waitingMovie(); // "aguarde_f1.swf": the player's waiting animation

// Every interface movie the windows load: the logo, the year tiles, OK and exit, the discipline
// tiles, back and the waiting animation.
QStringList interfaceMovies();

// How many movies the windows a child walks through show at once, so that each can be made ready
// before it opens.
int yearMenuMovies();       // the logo, a tile for each year, OK and exit
int disciplineMenuMovies(); // the logo, a tile for each discipline, OK and back
int activityListMovies();   // the logo and back
int playerMovies();         // the activity

} // namespace lancador::collection

namespace lancador {

// The two folder strings every window finds its files through. BaseDir is the collection's
// root, taken from the current folder at start-up; ConfigDir holds the interface movies and the
// catalogue, and always ends with a separator so file names are appended directly.
struct CollectionFolders {
    QString baseDir;
    QString configDir;
};

// Derives both strings from a folder as the system reports it. A root folder keeps its trailing
// separator, so ConfigDir then has two separators in a row; neither string is normalised.
CollectionFolders collectionFoldersFrom(const QString& currentFolder);

// The current folder as the system reports it, with the system's own separators.
QString currentFolder();

// Whether `folder` holds a collection: a config folder (in any letter case) with the catalogue or
// one of the year menu's movies in it. A collection that lacks some of them is still one; a
// folder without any (a user's home, say) is not.
bool isCollectionFolder(const QString& folder);

// What the programs say of a folder that is no collection, in one sentence naming it.
QString notACollectionText(const QString& folder);

// The collection folder written in a school's setting for the desktop entry (lancador-abrir's
// file): the first line that is neither blank nor a comment (#), without the blanks around it. A
// relative folder is taken from `settingsFolder`. Empty when no folder is written.
QString configuredCollectionFolder(const QByteArray& settings, const QString& settingsFolder);

} // namespace lancador

// The session's two choices, program-wide as the windows read them. CurrentSerie is the confirmed
// year code, set only by the year menu; CurrentDiscipline the confirmed discipline as the catalogue
// stores it, set only by the discipline menu. Both are empty until the first confirm.
extern QString CurrentSerie;
extern QString CurrentDiscipline;
