#pragma once

#include "core/collection.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lancador {

class DataSet;

// Lessons are the rows whose tipo is "lumarend"; quizzes are all the others.
enum class ActivityKind { Lessons, Quizzes };

// Which handler of the activity list builds the filter text: the creation handler (FormCreate)
// or a radio button's click handler (r1Click, r2Click). Their texts differ by one blank.
enum class FilterBuilder { FormCreate, RadioButton };

struct CatalogueQuery {
    CollectionFolders folders; // BaseDir and ConfigDir
    QString currentSerie;      // CurrentSerie
    QString currentDiscipline; // CurrentDiscipline, as the catalogue stores it ("ESSO" for both)
    ActivityKind kind = ActivityKind::Quizzes;
    FilterBuilder builder = FilterBuilder::FormCreate;
};

// The catalogue's file name, ConfigDir + "dorvi.xml". A collection copied from Windows media may
// hold it as "DORVI.XML" or in a folder "CONFIG": when the name as written does not exist, it is
// looked up inside the collection without regard to letter case.
QString catalogueFileName(const CollectionFolders& folders);

// The filter text exactly as the given handler builds it for the year, discipline and kind.
QString catalogueFilterText(ActivityKind kind, FilterBuilder builder, const QString& currentSerie,
                            const QString& currentDiscipline);

// Runs the catalogue query on the data set: close, set the file name, open (the whole file is read
// anew), filter by year, discipline and kind, move to the first visible row. Returns the message
// for the application's error dialog when a step fails: a failed open leaves the data set closed;
// a filter that cannot be applied leaves every row visible.
std::optional<QString> runCatalogueQuery(DataSet& dataSet, const CatalogueQuery& query);

// The catalogue search for a text typed in the search box: an integer text locates on cod_web, as
// typed; any other text, or a code locate that fails with an error, locates on descricao. Returns
// the message for the error dialog when the description locate fails.
std::optional<QString> runCatalogueSearch(DataSet& dataSet, const QString& text);

// True when the search treats the text as an integer: leading spaces, an optional sign, then
// decimal digits within the 32-bit range, or a hexadecimal form ("$", "x", "X", "0x", "0X" and at
// most 8 digits after leading zeros). Nothing may follow.
bool isIntegerText(QStringView text);

} // namespace lancador
