/*
 * Checks a collection without playing it and writes a Portuguese text report with an exit code.
 * runCollectionReport resolves the interface movies and the file of each catalogue row, sorts what
 * it finds into FindingGroups by gravity, and collects the movies in use as MovieUser records.
 * MovieCheck then reads those movies, and addMovieFindings adds what lies inside them for each
 * user. The text of the sections is written only after that, since their headings carry counts
 * that the movies can still raise. Of the groups, only problems affects the exit code.
 */
#include "report.h"

#include "moviecheck.h"

#include "catalogue/activitylauncher.h"
#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "core/collection.h"
#include "core/pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <array>
#include <vector>

namespace lancador {

namespace {

// The position of a discipline tile in the menu, or -1 when no tile lists the value.
int menuDisciplineOf(const QString& disciplina) {
    const collection::Discipline* discipline = collection::disciplineListing(disciplina);
    // The tile pointer minus the start of the array is the position, which holds only while
    // disciplineListing points into disciplines() itself. The caller uses the result as a column
    // of its counts table.
    return discipline ? int(discipline - collection::disciplines().data()) : -1;
}

// One line of the report; an empty detail leaves out the second part.
struct Finding {
    QString what; // the catalogue row, or the file
    QString detail;
};

// Findings grouped under a title, in the order they were first met.
class FindingGroups {
public:
    // The title is the key, so the same wording has to be passed each time for findings to share a
    // group. It goes into m_order before the group is created; the other way round, contains would
    // be true already and the group would never be written.
    void add(const QString& title, Finding finding) {
        if (!m_groups.contains(title))
            m_order.append(title);
        m_groups[title].push_back(std::move(finding));
    }
    // Counts findings, not titles: two groups with 3 and 4 findings give 7.
    int count() const {
        int total = 0;
        for (const auto& group : m_groups)
            total += int(group.size());
        return total;
    }
    // Goes by m_order because a QHash has no order of its own, which would shuffle the groups
    // between runs. Each group is its title with a count, such as "Title (2)", then one indented
    // line per finding.
    void write(QString& out) const {
        for (const QString& title : m_order) {
            const auto& group = m_groups[title];
            out += QStringLiteral("%1 (%2)\n").arg(title).arg(group.size());
            for (const Finding& finding : group) {
                out += QStringLiteral("  ") + finding.what;
                if (!finding.detail.isEmpty())
                    out += QStringLiteral("  ") + finding.detail;
                out += QLatin1Char('\n');
            }
        }
    }

private:
    QStringList m_order;
    QHash<QString, std::vector<Finding>> m_groups;
};

// Catalogue texts and the paths inside movies may hold line breaks or tabs; each becomes one
// space, so that a finding stays on its own line.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// A movie the collection uses, and who uses it: a catalogue row or the windows.
struct MovieUser {
    QString what;      // the row, or the interface movie's name
    QString shownPath; // the path as the catalogue (or the windows) write it
    QString localPath; // where it is on disk
};

// What was found inside the movie a row or a window uses, and inside the movie parts it loads.
void addMovieFindings(const MovieCheck& check, const QString& root, const MovieUser& user, FindingGroups& problems,
                      FindingGroups& warnings, FindingGroups& notes) {
    // A movie still to be looked at: where it is on disk, and the name the report gives it.
    struct Step {
        QString localPath;
        QString shown;
    };
    // A list of work that grows while it is walked: it starts with the movie the row names, and
    // found parts are added at the end, so parts of parts are reached without recursion.
    std::vector<Step> steps = {{user.localPath, user.shownPath}};
    // Every part resolves against the folder of the movie the row or window names.
    const QString base = MovieCheck::baseFolderOf(user.localPath);
    // Holds the records, not the paths, so a file reached under two paths is reported once per
    // user. It also ends circles: if A loads B and B loads A, the second visit to A is skipped.
    QSet<const MovieCheck::Movie*> seen;
    // Goes by index because push_back below may move the vector's storage, which would break an
    // iterator or a reference kept into it.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Null for a part that was never read as a movie. Such parts do enter the list, and are
        // dropped here.
        const MovieCheck::Movie* movie = check.movie(steps[i].localPath);
        if (!movie || seen.contains(movie))
            continue;
        seen.insert(movie);
        const QString shown = QStringLiteral("\"%1\"").arg(steps[i].shown);
        const MovieScan& scan = movie->scan;
        // Does not end the visit: the checks below still run with whatever the scan holds.
        if (!scan.readable())
            problems.add(QStringLiteral("Filmes que o player não consegue ler"),
                         {user.what, QStringLiteral("%1: %2").arg(shown, scan.problem)});
        if (scan.extraBytes > 0)
            warnings.add(
                QStringLiteral("Filmes com bytes além do tamanho que o cabeçalho declara (o player os ignora)"),
                {user.what, QStringLiteral("%1: %2 bytes a mais").arg(shown).arg(scan.extraBytes)});
        if (scan.actionScript3)
            notes.add(QStringLiteral("Filmes feitos para ActionScript 3 (podem não funcionar todos)"),
                      {user.what, shown});
        // Passes base, not the folder of the current step, so a movie deep in the chain resolves
        // its parts as the player does.
        for (const MovieCheck::Part& part : check.partsOf(steps[i].localPath, base)) {
            const QString loads = QStringLiteral("%1 carrega \"%2\"").arg(shown, oneLine(part.url));
            switch (part.match) {
            case MovieCheck::Part::Match::Missing:
                problems.add(QStringLiteral("Partes que os filmes carregam e que faltam"), {user.what, loads});
                break;
            case MovieCheck::Part::Match::Outside:
                problems.add(QStringLiteral("Partes que os filmes carregam de fora da coleção"),
                             {user.what, loads});
                break;
            case MovieCheck::Part::Match::OtherCase:
                // A warning and not a problem, because the part was found. On a system that tells
                // letter case apart, the name as written would not match the file directly.
                warnings.add(
                    QStringLiteral("Partes carregadas encontradas só com outra caixa de letras (renomeie)"),
                    {user.what, QStringLiteral("%1, que está em %2").arg(loads, part.localPath)});
                break;
            case MovieCheck::Part::Match::Exact:
                break;
            }
            // The path is empty unless the part was found, so missing and outside parts are
            // reported above but not followed.
            if (!part.localPath.isEmpty()) {
                // A movie part: named from the collection's root, as the catalogue names files.
                QString fromRoot = part.localPath.mid(root.size());
                fromRoot.replace(QLatin1Char('/'), QLatin1Char('\\'));
                steps.push_back({part.localPath, fromRoot});
            }
        }
    }
}

// The group a program row goes in, by what its file is and what it does here: a row that cannot
// start stands under a heading that says so, whatever its file is.
QString programGroupOf(const ProgramStart& start, const ProgramHost& host) {
    // Within a kind, canStart decides between two headings. The failing one points to the problems
    // section, where runCollectionReport files the reason for the same row.
    switch (start.kind) {
    case ProgramKind::FlashProjector:
        if (!start.canStart())
            return QStringLiteral("Projetores Flash que o lançador não toca (veja os problemas)");
        return QStringLiteral(
            "Projetores Flash (tocam no lançador; o filme de dentro é conferido como os outros)");
    case ProgramKind::FlashMovie:
        if (!start.canStart())
            return QStringLiteral("Filmes Flash com nome de programa que o lançador não toca (veja os problemas)");
        return QStringLiteral("Filmes Flash com nome de programa (tocam no lançador como filmes)");
    case ProgramKind::WindowsProgram:
        // On a host that runs Windows programs itself, failing means a problem with the file.
        // Elsewhere everything hangs on Wine, so the two headings below speak of that instead.
        if (host.runsWindowsPrograms)
            return start.canStart()
                       ? QStringLiteral("Programas do Windows (este sistema os roda)")
                       : QStringLiteral("Programas do Windows que não podem ser iniciados (veja os problemas)");
        // The heading includes start.program, so rows share a group as long as they start through
        // the same program.
        if (start.canStart())
            return QStringLiteral("Programas do Windows (rodam com o Wine, instalado aqui: %1)")
                .arg(start.program);
        return QStringLiteral("Programas do Windows (precisam do Wine, que não está instalado aqui)");
    case ProgramKind::Program:
        if (!start.canStart())
            return QStringLiteral("Programas deste sistema que não podem ser iniciados (veja os problemas)");
        return QStringLiteral("Programas deste sistema (rodam aqui)");
    case ProgramKind::Missing:
        break;
    }
    return QStringLiteral("Programas que faltam (veja os problemas)");
}

} // namespace

// Stops early, with exit code 2, only when the folder is missing or is no collection. A catalogue
// that cannot be read also gives 2, but the run goes on with the interface movies.
ReportOutput runCollectionReport(const QString& collection, const ProgramHost& host,
                                 const MovieProgress& progress) {
    ReportOutput output;
    QString out;
    const QString root = QDir::toNativeSeparators(QDir(collection).absolutePath());
    out += QStringLiteral("Coleção: %1\n").arg(root);
    if (!QFileInfo(root).isDir()) {
        out += QStringLiteral("A pasta da coleção não existe ou não é uma pasta.\n");
        output.text = out.toUtf8();
        output.exitCode = 2;
        return output;
    }
    if (!isCollectionFolder(root)) {
        out += notACollectionText(root) + u'\n';
        output.text = out.toUtf8();
        output.exitCode = 2;
        return output;
    }
    const CollectionFolders folders = collectionFoldersFrom(root);
    const PathResolver resolver(folders.baseDir);
    // Problems are what raises the exit code to 1. Warnings, notes and the list of program rows
    // are for reading only.
    FindingGroups problems;
    FindingGroups warnings;
    FindingGroups notes;
    FindingGroups programs; // every program row, by what its file is
    std::vector<MovieUser> movieUsers;

    for (const QString& movie : collection::interfaceMovies()) {
        const PathResolver::Result found = resolver.resolve(folders.configDir + movie);
        if (!found.found())
            problems.add(QStringLiteral("Filmes de interface ausentes em config"), {movie, {}});
        else if (found.match == PathResolver::Match::OtherCase)
            warnings.add(QStringLiteral("Filmes de interface com outra caixa de letras (renomeie)"),
                         {movie, QStringLiteral("está em %1").arg(found.localPath)});
        // A movie found under another letter case gets its warning and is still looked inside;
        // only an absent one is left out.
        if (found.found())
            movieUsers.push_back({movie, collection::configFolder() + u'\\' + movie, found.localPath});
    }

    DataSet dataSet;
    dataSet.setFileName(catalogueFileName(folders));
    const bool loaded = dataSet.open();
    // Opening the catalogue does not tell how its name matched, so the name is resolved once more
    // to find out.
    if (loaded &&
        resolver.resolve(folders.configDir + collection::catalogueFile()).match == PathResolver::Match::OtherCase)
        warnings.add(QStringLiteral("Catálogo encontrado só com outra caixa de letras (renomeie para dorvi.xml)"),
                     {dataSet.fileName(), {}});
    out += QStringLiteral("Catálogo: %1").arg(dataSet.fileName());
    if (loaded)
        out += QStringLiteral(" (%1 linhas)\n").arg(dataSet.visibleRowCount());
    else
        out += QStringLiteral("\n");
    // Carries on so that the interface movies are still checked, while every part that needs rows
    // is skipped through loaded.
    if (!loaded) {
        // The catalogue engine's own words follow, for whoever repairs the file.
        problems.add(QStringLiteral("Catálogo ausente ou ilegível"),
                     {QFileInfo(dataSet.fileName()).isFile()
                          ? QStringLiteral("o catálogo não pôde ser lido (%1)").arg(dataSet.errorString())
                          : QStringLiteral("o arquivo %1 não existe").arg(dataSet.fileName()),
                      {}});
        output.exitCode = 2;
    }

    // year × menu discipline × kind (0 lessons, 1 quizzes)
    const auto& years = collection::years();
    // Value-initialised, so each pair starts at 0/0 and combinations without rows print as "0/0".
    std::vector<std::vector<std::array<int, 2>>> counts(
        years.size(), std::vector<std::array<int, 2>>(collection::disciplines().size()));
    if (loaded) {
        auto field = [&dataSet](const char* name) {
            return dataSet.fieldIndex(QString::fromLatin1(name));
        };
        const int serieField = field("serie"), disciplinaField = field("disciplina"), tipoField = field("tipo");
        const int codWebField = field("cod_web"), descricaoField = field("descricao");
        const int caminhoField = field("caminho"), executavelField = field("executavel");
        QHash<QString, int> firstRowOfCode; // "serie|discipline|kind|cod_web" → row
        for (int row = 0; row < dataSet.visibleRowCount(); ++row) {
            const QString serie = dataSet.text(row, serieField);
            const QString disciplina = dataSet.text(row, disciplinaField);
            const QString codWeb = dataSet.text(row, codWebField);
            const QString caminho = dataSet.text(row, caminhoField);
            // Any other value of tipo, an empty one included, is counted as a quiz.
            const bool lesson = dataSet.text(row, tipoField) == collection::lessonKind();
            const QString what = QStringLiteral("%1  %2").arg(codWeb, oneLine(dataSet.text(row, descricaoField)));

            // Can a menu reach the row?
            const collection::Year* year = collection::findYear(serie);
            const int serieIndex = year ? int(year - years.data()) : -1;
            const int discipline = menuDisciplineOf(disciplina);
            // The series and the discipline are tested separately, so one row can get a warning
            // for each. Neither stops the row: its file is checked further down even if no menu
            // shows it.
            bool reachable = true;
            if (serieIndex < 0) {
                warnings.add(QStringLiteral("Linhas com série fora de 1A a 5A (nenhum menu as mostra)"),
                             {what, QStringLiteral("série \"%1\"").arg(serie)});
                reachable = false;
            }
            if (discipline < 0) {
                warnings.add(QStringLiteral("Linhas com disciplina que nenhum menu oferece"),
                             {what, QStringLiteral("disciplina \"%1\"").arg(disciplina)});
                reachable = false;
            } else if (disciplina == collection::englishDiscipline().stored && !collection::offersEnglish(serie)) {
                warnings.add(QStringLiteral("Linhas de Inglês no 1º ou 2º ano (o menu não oferece Inglês)"),
                             {what, QStringLiteral("série \"%1\"").arg(serie)});
                reachable = false;
            }
            if (reachable) {
                // Both indexes can be -1, and reachable is what guarantees here that neither is.
                ++counts[serieIndex][discipline][lesson ? 0 : 1];
                // Uses the tile's index and not the stored text, so values listed by the same tile
                // share their codes. Series 1A, tile 2, a lesson with code 15 gives "1A|2|L|15"; a
                // quiz with that code gives "1A|2|Q|15" and is no repeat.
                const QString key = serie + QLatin1Char('|') + QString::number(discipline) + QLatin1Char('|') +
                                    (lesson ? QLatin1Char('L') : QLatin1Char('Q')) + QLatin1Char('|') + codWeb;
                // Only the first row with a key is stored, so a third row with the same code is
                // also reported as repeating the first, not the second.
                const auto first = firstRowOfCode.constFind(key);
                if (first == firstRowOfCode.cend())
                    firstRowOfCode.insert(key, row);
                else
                    warnings.add(QStringLiteral("Códigos repetidos no mesmo ano, disciplina e tipo (a pesquisa "
                                                "por código só acha o primeiro)"),
                                 {what, QStringLiteral("repete a linha de \"%1\"")
                                            .arg(oneLine(dataSet.text(*first, descricaoField)))});
            }

            // The activity's file.
            const bool program =
                activityKindOfRow(dataSet.text(row, executavelField)) == ActivityKindOfRow::Program;
            const PathResolver::Result found = resolver.resolve(folders.baseDir + caminho);
            const QString shownPath = QStringLiteral("\"%1\"").arg(oneLine(caminho));
            // An empty caminho is tested by itself, because the path resolved is then the base
            // folder's own and may well be found. Such a row counts as a missing file.
            if (found.match == PathResolver::Match::Outside || !found.found() || caminho.isEmpty()) {
                if (found.match == PathResolver::Match::Outside)
                    problems.add(QStringLiteral("Caminhos que sairiam da coleção"), {what, shownPath});
                else
                    problems.add(QStringLiteral("Arquivos de atividade ausentes"), {what, shownPath});
                // Keeps the section of program rows complete, even for files that are absent or
                // outside. programStartFor is not asked about them; a default ProgramStart chooses
                // the heading.
                if (program)
                    programs.add(programGroupOf(ProgramStart(), host), {what, shownPath});
                // Nothing is left to start or look inside, so the row ends here with a single
                // problem about its file.
                continue;
            }
            if (found.match == PathResolver::Match::OtherCase)
                warnings.add(QStringLiteral("Arquivos encontrados só com outra caixa de letras (renomeie)"),
                             {what, QStringLiteral("%1 está em %2").arg(shownPath, found.localPath)});
            if (!program) {
                // Only noted for now. The movies are read together after the loop, so that a file
                // shared by many rows is read once.
                movieUsers.push_back({what, oneLine(caminho), found.localPath});
                continue;
            }
            // A program row whose file holds a Flash movie plays in the launcher's player: its movie
            // (alone, for a projector) is looked inside as every movie row's is.
            const ProgramStart start = programStartFor(folders.baseDir, caminho, host);
            programs.add(programGroupOf(start, host), {what, shownPath});
            // A program row takes one of three ways: its movie is looked inside, its failure
            // becomes a problem, or it is a program that can start and needs nothing more than its
            // place in the programs section.
            if (start.playsInPlayer())
                movieUsers.push_back({what, oneLine(caminho), found.localPath});
            else if (!start.canStart())
                problems.add(start.kind == ProgramKind::FlashProjector || start.kind == ProgramKind::FlashMovie
                                 ? QStringLiteral("Projetores e filmes Flash que o lançador não toca")
                                 : QStringLiteral("Programas que não podem ser iniciados neste sistema"),
                             {what, QStringLiteral("%1: %2").arg(shownPath, start.failure)});
        }
    }

    // Inside the movies: each distinct file read once, findings told for every row that uses it.
    MovieCheck movies(resolver);
    // All users are added before run, and run comes before the findings: until it has read the
    // movies, movie() returns null and addMovieFindings would quietly find nothing.
    for (const MovieUser& user : movieUsers)
        movies.add(user.localPath);
    movies.run(progress);
    // Runs for each user, so a part missing from a movie that three rows share counts as three
    // problems, one under each row's name.
    for (const MovieUser& user : movieUsers)
        addMovieFindings(movies, resolver.root(), user, problems, warnings, notes);

    out += QStringLiteral("\n== Problemas que uma criança encontraria: %1 ==\n").arg(problems.count());
    problems.write(out);
    out += QStringLiteral("\n== Avisos: %1 ==\n").arg(warnings.count());
    warnings.write(out);
    out += QStringLiteral("\n== Linhas de programa (executavel S): %1 ==\n").arg(programs.count());
    programs.write(out);

    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // MB means a million bytes here, with a decimal comma: 2500000 bytes print as "2,5".
    out += QStringLiteral("\n== Filmes lidos: %1 (%2 MB) ==\n")
               .arg(movies.moviesRead())
               .arg(brazil.toString(double(movies.bytesRead()) / 1e6, 'f', 1));
    if (movies.moviesRead() > 0) {
        QStringList versions;
        const QMap<int, int> perVersion = movies.versions();
        // A QMap goes through its keys in rising order, so versions are listed from the lowest up,
        // as in "versão 6: 12; versão 8: 3".
        for (auto version = perVersion.cbegin(); version != perVersion.cend(); ++version)
            versions << QStringLiteral("versão %1: %2").arg(version.key()).arg(version.value());
        out += QStringLiteral("Filmes por versão do SWF: %1\n").arg(versions.join(QStringLiteral("; ")));
    }
    // Written without a heading of its own, as part of the section on the movies read.
    notes.write(out);

    if (loaded) {
        out += QStringLiteral("\n== Atividades por ano e disciplina (aulas/exercícios) ==\n");
        // A negative width pads on the right: an empty cell of 8 characters above the year titles,
        // which have the same width.
        out += QStringLiteral("%1").arg(QString(), -8);
        // The columns are 13 wide and aligned to the right, and the cells below must use the same
        // width to stay under their captions. A longer caption is not cut; it would push the rest
        // of its line along.
        for (const collection::Discipline& discipline : collection::disciplines())
            out += QStringLiteral("%1").arg(discipline.shortCaption, 13);
        out += QLatin1Char('\n');
        for (std::size_t s = 0; s < years.size(); ++s) {
            out += QStringLiteral("%1").arg(years[s].title, -8);
            // The pair is joined first and padded after, so 12 lessons and 3 quizzes make "12/3"
            // with 9 spaces before it. Rows no menu reaches were never counted, so they do not
            // appear in this table.
            for (std::size_t d = 0; d < collection::disciplines().size(); ++d)
                out += QStringLiteral("%1").arg(QStringLiteral("%1/%2").arg(counts[s][d][0]).arg(counts[s][d][1]),
                                                13);
            out += QLatin1Char('\n');
        }
    }

    // Raises 0 to 1 and nothing else: the 2 of an unreadable catalogue must stay, although that
    // failure is itself listed among the problems.
    if (output.exitCode == 0 && problems.count() > 0)
        output.exitCode = 1;
    output.text = out.toUtf8();
    return output;
}

} // namespace lancador
