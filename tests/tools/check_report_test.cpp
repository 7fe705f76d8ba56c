/*
 * Builds small activity collections in temporary folders, runs the collection report on them and
 * compares its Portuguese text and exit code with expected fragments. Helpers write the movies,
 * catalogue rows and projectors. The fixture lays down a collection without problems, and its
 * tests then add or spoil files and rewrite config/dorvi.xml before running the report. Those
 * tests start the real check program as a separate process, while the table of program rows calls
 * the report function directly so that it can pass in its own description of the host. Across the
 * tests, exit code 0 goes with no problems, 1 with problems found and 2 with a collection that
 * cannot be read.
 */
#include "catalogue/activitylauncher.h"
#include "check/report.h"
#include "format/projector.h"
#include "support/packetfiles.h"
#include "support/printers.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using lancador::testing::catalogueFields;
using lancador::testing::dataPacket;
using lancador::testing::writeFile;

// What one run gave back: standard output decoded as UTF-8, and the exit code. The code stays at
// -1 when the process did not exit normally, so a crash cannot be taken for the report's own 0, 1
// or 2.
struct Report {
    QString text;
    int exitCode = -1;
};

// Runs the report with a search path that holds no Wine, so Windows programs cannot start.
Report runReport(const QString& collection) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only PATH is replaced. The rest of the system environment is kept, so the child process
    // still gets whatever else it needs to start.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LANCADOR_CHECK_PROGRAM), {collection});
    // These are EXPECT and not ASSERT because a fatal assertion returns from the function without
    // a value, which does not compile in a function returning Report. A failure here is recorded
    // and the caller goes on to check the text.
    EXPECT_TRUE(process.waitForFinished(60000));
    // Anything printed on standard error fails the test, even when the report's text and exit code
    // are right.
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
    return {QString::fromUtf8(process.readAllStandardOutput()),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// A small movie whose first frame runs the actions.
QByteArray movie(const swf::ActionBytes& actions = {}, int version = 8) {
    swf::Writer writer(100, 100, 12, version);
    // The action tag has to come before showFrame, which closes the frame; written after it, the
    // actions would no longer belong to the first frame.
    writer.writeTag(swf::TagDoAction, actions.doActionBody());
    writer.showFrame();
    return writer.finish();
}

// Builds one catalogue row as raw bytes. Nothing is escaped, so the arguments must not hold
// quotes, "&" or "<". Accented letters are given as single bytes, such as \xF3 in "Hist\xF3ria",
// and the report is expected to print them back as proper letters. An executavel of "S" makes it a
// program row; the default "N" makes it a movie row.
QByteArray row(const char* web, const char* serie, const char* disciplina, const char* descricao,
               const char* caminho, const char* executavel = "N") {
    return QByteArray("<ROW cod_disp=\"1\" cod_web=\"") + web + "\" serie=\"" + serie + "\" disciplina=\"" +
           disciplina + "\" tipo=\"quiz\" descricao=\"" + descricao + "\" caminho=\"" + caminho +
           "\" executavel=\"" + executavel + "\"/>";
}

// The menus' movies a collection needs, all small and readable.
bool writeInterfaceMovies(const QString& root) {
    // Sixteen names, and their letter case matters: a file that differs only in case is reported
    // as a warning. The expected totals further down include these sixteen movies, so adding or
    // removing a name changes counts such as "versão 8: 16" and "Filmes lidos: 22".
    const char* const movies[] = {"logo.swf",  "1ano.swf",  "2ano.swf",   "3ANO.swf",
                                  "4ANO.swf",  "5ANO.swf",  "Ok.swf",     "Sair.swf",
                                  "efmat.swf", "efpor.swf", "efesso.swf", "efing.swf",
                                  "efcie.swf", "efinf.swf", "Voltar.swf", "aguarde_f1.swf"};
    for (const char* name : movies) {
        // Stops at the first file that cannot be written; callers assert on the result, so a
        // half-written collection is not reported on.
        if (!writeFile(root + QStringLiteral("/config/") + QString::fromLatin1(name), movie()))
            return false;
    }
    return true;
}

// Gives each test a fresh collection with the interface movies, one activity and a one-row
// catalogue. Tests that need other rows overwrite dorvi.xml whole, so they repeat row 10 if they
// want to keep it.
class CheckReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The collection sits one level below the temporary folder, which leaves room beside it
        // for files that lie outside the collection but are still deleted with the folder.
        root = m_dir.path() + QStringLiteral("/colecao");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a
        // collection that was only partly set up.
        ASSERT_TRUE(writeInterfaceMovies(root));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/atividades/a1.swf"), movie()));
        ASSERT_TRUE(writeFile(
            root + QStringLiteral("/config/dorvi.xml"),
            dataPacket(catalogueFields(), row("10", "3A", "Geografia", "Mapas", "\\atividades\\a1.swf"))));
    }

    QTemporaryDir m_dir;
    QString root;
};

TEST_F(CheckReportTest, CleanCollectionPassesWithItsCounts) {
    const Report report = runReport(root);
    EXPECT_EQ(report.exitCode, 0) << report.text.toStdString();
    EXPECT_TRUE(report.text.contains(QStringLiteral("== Problemas que uma criança encontraria: 0 ==")));
    EXPECT_TRUE(report.text.contains(QStringLiteral("== Avisos: 0 ==")));
    // The catalogue's single row is in series 3A, and it shows up as the 1 in the last column of
    // the third-year line. The column spacing is part of the match, so a change of layout fails
    // here too.
    EXPECT_TRUE(report.text.contains(QStringLiteral("3º Ano            0/0          0/0          0/1")))
        << report.text.toStdString();
}

TEST_F(CheckReportTest, ReportsEveryKindOfFinding) {
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/config/Sair.swf")));
    // From here the exact name Ok.swf is gone and only OK.SWF is left, which must come out as a
    // warning to rename and not as a missing movie. This needs a file system that tells letter
    // case apart.
    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/config/Ok.swf"), root + QStringLiteral("/config/OK.SWF")));
    // Both the folder and the file differ in case from row 12's "\jogos\caixa.swf", so the lookup
    // has to ignore case in every part of the path.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Jogos/Caixa.SWF"), movie()));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/programas/jogo.exe"), "MZ"));
    // Written without the executable permission, which is what row 18 is reported for.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/programas/jogo.sh"), "#!/bin/sh\n"));
    // The file row 13 points to really exists, so the finding must come from its place outside the
    // collection and not from its absence.
    ASSERT_TRUE(writeFile(m_dir.path() + QStringLiteral("/fora.swf"), movie()));
    // Row 10 is sound and the others each bring one finding. The last row uses code 10 again, and
    // the report must name it as the repeat and "Mapas" as the row that came first.
    const QByteArray rows = row("10", "3A", "Geografia", "Mapas", "\\atividades\\a1.swf") +
                            row("11", "3A", "Geografia", "Sem arquivo", "\\atividades\\falta.swf") +
                            row("12", "3A", "Hist\xF3ria", "Caixa", "\\jogos\\caixa.swf") +
                            row("13", "3A", "Hist\xF3ria", "Fora", "\\..\\fora.swf") +
                            row("14", "6A", "Geografia", "Ano seis", "\\atividades\\a1.swf") +
                            row("15", "3A", "ESSO", "Literal", "\\atividades\\a1.swf") +
                            row("16", "1A", "Ingl\xEAs", "Cedo", "\\atividades\\a1.swf") +
                            row("17", "3A", "Ci\xEAncias", "Windows", "\\programas\\jogo.exe", "S") +
                            row("18", "3A", "Ci\xEAncias", "Sem permiss\xE3o", "\\programas\\jogo.sh", "S") +
                            row("10", "3A", "Hist\xF3ria", "Repetido", "\\atividades\\a1.swf");
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"), dataPacket(catalogueFields(), rows)));

    const Report report = runReport(root);
    EXPECT_EQ(report.exitCode, 1);
    // The five problems are Sair.swf, the missing file of row 11, the outside path of row 13 and
    // the two programs of rows 17 and 18. The six warnings are Ok.swf, rows 12, 14, 15 and 16, and
    // the repeated code 10. The fragments carry headings with their own counts, so an extra
    // finding under one of them also fails.
    const QStringList expected = {
        QStringLiteral("== Problemas que uma criança encontraria: 5 =="),
        QStringLiteral("Filmes de interface ausentes em config (1)\n  Sair.swf\n"),
        QStringLiteral("Arquivos de atividade ausentes (1)\n  11  Sem arquivo  \"\\atividades\\falta.swf\"\n"),
        QStringLiteral("Caminhos que sairiam da coleção (1)\n  13  Fora  \"\\..\\fora.swf\"\n"),
        QStringLiteral("Programas que não podem ser iniciados neste sistema (2)\n"
                       "  17  Windows  \"\\programas\\jogo.exe\": é um programa para Windows e o Wine não está "
                       "instalado\n"
                       "  18  Sem permissão  \"\\programas\\jogo.sh\": o arquivo não é um programa executável\n"),
        QStringLiteral("== Avisos: 6 =="),
        QStringLiteral("Filmes de interface com outra caixa de letras (renomeie) (1)\n  Ok.swf  está em ") + root +
            QStringLiteral("/config/OK.SWF\n"),
        QStringLiteral("Arquivos encontrados só com outra caixa de letras (renomeie) (1)\n"
                       "  12  Caixa  \"\\jogos\\caixa.swf\" está em ") +
            root + QStringLiteral("/Jogos/Caixa.SWF\n"),
        QStringLiteral(
            "Linhas com série fora de 1A a 5A (nenhum menu as mostra) (1)\n  14  Ano seis  série \"6A\"\n"),
        QStringLiteral("Linhas com disciplina que nenhum menu oferece (1)\n  15  Literal  disciplina \"ESSO\"\n"),
        QStringLiteral(
            "Linhas de Inglês no 1º ou 2º ano (o menu não oferece Inglês) (1)\n  16  Cedo  série \"1A\"\n"),
        QStringLiteral(
            "(a pesquisa por código só acha o primeiro) (1)\n  10  Repetido  repete a linha de \"Mapas\"\n"),
    };
    // Each fragment is looked for on its own, so the order of the sections is not checked, and one
    // run lists all the fragments that are missing.
    for (const QString& part : expected)
        EXPECT_TRUE(report.text.contains(part)) << part.toStdString() << "\n---\n" << report.text.toStdString();
}

// Inside the movies: movies the player cannot read, and the parts a movie loads, each finding
// naming the row, the movie and the part.
TEST_F(CheckReportTest, LooksInsideTheMovies) {
    using swf::ActionBytes;
    // Loads a missing part, a part written with "\" in another letter case, a part outside the
    // collection, and a part movie that itself loads a missing file.
    const QByteArray loader = movie(ActionBytes()
                                        .constantPool({u"sons\\Vento.MP3"_s, u"s"_s, u"loadSound"_s})
                                        .pushText(u"partes/falta.swf"_s)
                                        .pushText(u"_level1"_s)
                                        .getUrl2(0)
                                        .pushConstant(0)
                                        .pushInteger(1)
                                        .pushConstant(1)
                                        .action(swf::ActionCodeGetVariable)
                                        .pushConstant(2)
                                        .action(swf::ActionCodeCallMethod)
                                        .pushText(u"../../fora.xml"_s)
                                        .pushText(u"_level0"_s)
                                        .getUrl2(0x80)
                                        .pushText(u"partes/fase1.swf?x=1"_s)
                                        .pushText(u"tela"_s)
                                        .getUrl2(0x40));
    // The sound goes through a method call: the constants 0, 1 and 2 are the file name, the
    // variable "s" and "loadSound", and the pushed 1 is the argument count, which makes
    // s.loadSound("sons\Vento.MP3"). The other three parts go through getUrl2 with different
    // arguments, and all of them must be noticed. "partes/fase1.swf?x=1" must be found as
    // fase1.swf, without its query, or that movie's own missing part would not be reported.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/atividades/carrega.swf"), loader));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/atividades/sons/vento.mp3"), "ID3"));
    // The part's own paths count from the folder of the movie the row names, as in the player:
    // the sound is there, the data file is nowhere.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/atividades/partes/fase1.swf"),
                          movie(ActionBytes()
                                    .getUrl(u"dados.txt"_s, u"_level0"_s)
                                    .pushText(u"sons/vento.mp3"_s)
                                    .pushText(u"_level2"_s)
                                    .getUrl2(0))));
    // The movie asks for a.swf, which does not exist, but it is cut short below. The expected list
    // of missing parts has two entries and a.swf is not one of them, so an unreadable movie is
    // reported once as such and not for its parts as well.
    const QByteArray plain = movie(ActionBytes().getUrl(u"a.swf"_s, u"_level1"_s));
    ASSERT_TRUE(
        writeFile(root + QStringLiteral("/atividades/cortado.swf"), swf::compressMovie(plain, 'C').chopped(20)));
    // Version 9 with a DoAbc tag is listed as made for ActionScript 3. That list is information
    // only: row 22 adds nothing to the six problems or the two warnings.
    swf::Writer as3(100, 100, 12, 9);
    as3.writeTag(swf::TagCodeDoAbc, QByteArray("\x01\x00\x00\x00\x00\x10\x00\x2e\x00", 9));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/atividades/as3.swf"), as3.finish()));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/atividades/pagina.swf"), "<html>"));
    // Compresses one interface movie the other way, with 'Z' where the activity above used 'C'. It
    // must still be read and counted among the version 8 movies.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/Ok.swf"), swf::compressMovie(movie(), 'Z')));
    // Rows 21 and 24 name the same file, the second in capitals. Both rows must be told that it is
    // cut, but the file counts once among the movies read, and row 24 also gives a letter-case
    // warning.
    const QByteArray rows = row("10", "3A", "Geografia", "Mapas", "\\atividades\\a1.swf") +
                            row("20", "3A", "Geografia", "Carrega", "\\atividades\\carrega.swf") +
                            row("21", "3A", "Geografia", "Cortado", "\\atividades\\cortado.swf") +
                            row("22", "3A", "Geografia", "Novo", "\\atividades\\as3.swf") +
                            row("23", "3A", "Geografia", "Pagina", "\\atividades\\pagina.swf") +
                            row("24", "4A", "Geografia", "De novo", "\\ATIVIDADES\\CORTADO.SWF");
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"), dataPacket(catalogueFields(), rows)));

    const Report report = runReport(root);
    EXPECT_EQ(report.exitCode, 1);
    // Six problems: three unreadable rows (21, 23, 24), two missing parts and one outside part.
    // Two warnings: Vento.MP3 and row 24. The 22 movies are the sixteen of the interface plus a1,
    // carrega, fase1, cortado, as3 and pagina. Of these, 20 are version 8, counting cortado, whose
    // version can still be read, and one is version 9. The page of HTML has no version, so the
    // versions add up to 21.
    const QStringList expected = {
        QStringLiteral("== Problemas que uma criança encontraria: 6 =="),
        QStringLiteral(
            "Filmes que o player não consegue ler (3)\n"
            "  21  Cortado  \"\\atividades\\cortado.swf\": o arquivo está cortado: o conteúdo comprimido "
            "(zlib) para no meio, com "),
        QStringLiteral("  23  Pagina  \"\\atividades\\pagina.swf\": não é um filme Flash\n"
                       "  24  De novo  \"\\ATIVIDADES\\CORTADO.SWF\": o arquivo está cortado"),
        QStringLiteral("Partes que os filmes carregam e que faltam (2)\n"
                       "  20  Carrega  \"\\atividades\\carrega.swf\" carrega \"partes/falta.swf\"\n"
                       "  20  Carrega  \"\\atividades\\partes\\fase1.swf\" carrega \"dados.txt\"\n"),
        QStringLiteral("Partes que os filmes carregam de fora da coleção (1)\n"
                       "  20  Carrega  \"\\atividades\\carrega.swf\" carrega \"../../fora.xml\"\n"),
        QStringLiteral("== Avisos: 2 =="),
        QStringLiteral("Partes carregadas encontradas só com outra caixa de letras (renomeie) (1)\n"
                       "  20  Carrega  \"\\atividades\\carrega.swf\" carrega \"sons\\Vento.MP3\", que está em ") +
            root + QStringLiteral("/atividades/sons/vento.mp3\n"),
        QStringLiteral("== Filmes lidos: 22 ("),
        QStringLiteral("Filmes por versão do SWF: versão 8: 20; versão 9: 1\n"),
        QStringLiteral("Filmes feitos para ActionScript 3 (podem não funcionar todos) (1)\n"
                       "  22  Novo  \"\\atividades\\as3.swf\"\n"),
    };
    for (const QString& part : expected)
        EXPECT_TRUE(report.text.contains(part)) << part.toStdString() << "\n---\n" << report.text.toStdString();
    // Counted from partes, where fase1.swf lies, the sound would be looked for in partes/sons and
    // reported missing. This catches a change that starts from the part's own folder.
    EXPECT_FALSE(report.text.contains(QStringLiteral("fase1.swf\" carrega \"sons/vento.mp3")))
        << report.text.toStdString();
}

// A file far larger than any activity (a broken copy) is one the launcher does not play: told,
// and not read through.
TEST_F(CheckReportTest, TellsAMovieOverTheLauncherLimitWithoutReadingIt) {
    const QString huge = root + QStringLiteral("/atividades/enorme.swf");
    ASSERT_TRUE(writeFile(huge, movie()));
    QFile file(huge);
    // 2 * 1024 MiB gives the 2048 MiB in the expected message. The first factor is a qint64
    // because the product, 2147483648, is one more than a 32-bit int can hold.
    ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024)); // sparse: takes no disk
    const QByteArray rows = row("10", "3A", "Geografia", "Mapas", "\\atividades\\a1.swf") +
                            row("30", "3A", "Geografia", "Enorme", "\\atividades\\enorme.swf");
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"), dataPacket(catalogueFields(), rows)));

    const Report report = runReport(root);
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.text.contains(QStringLiteral(
        "Filmes que o player não consegue ler (1)\n"
        "  30  Enorme  \"\\atividades\\enorme.swf\": o arquivo tem 2048 MiB, mais que os 256 MiB que o "
        "lançador abre\n")))
        << report.text.toStdString();
    // The interface movies and the small activity make well under a megabyte.
    EXPECT_TRUE(report.text.contains(QStringLiteral(" (0,0 MB) =="))) << report.text.toStdString();
}

// Made-up bytes in the place of a projector's player: they start as a Windows program does.
QByteArray programPart(int size = 4096) {
    // The resize keeps the first two bytes and fills the rest with zeros, so the size must be at
    // least 2 for the "MZ" mark to survive.
    QByteArray program("MZ");
    program.resize(size, '\0');
    return program;
}

// A Flash projector: the program part, the movie, and the footer that says how long the movie is.
QByteArray projector(const QByteArray& movieBytes, int programBytes = 4096) {
    // The order matters: the footer comes last and gives only a length, so the movie must end
    // exactly where the footer begins.
    return programPart(programBytes) + movieBytes + lancador::swf::projectorFooter(quint32(movieBytes.size()));
}

// A projector whose movie is far over the launcher's limit, on a sparse file that takes no disk.
bool writeHugeProjector(const QString& path, qint64 movieBytes) {
    // A real compressed movie follows the program part, so the place where the movie should start
    // holds a genuine header. Only the length claimed by the footer and the file's size are huge.
    const QByteArray program = programPart();
    if (!writeFile(path, program + swf::compressMovie(movie(), 'C')))
        return false;
    QFile file(path);
    // The movie is taken to run from the end of the program part for movieBytes. For 300 MiB that
    // is 4096 + 314572800 = 314576896, where the footer goes. The length is cast to 32 bits for
    // the footer, so movieBytes must stay below 4 GiB.
    const qint64 end = program.size() + movieBytes;
    // Opening for reading and writing leaves the position at the start, so without the seek the
    // footer would overwrite the "MZ" mark.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(end) || !file.seek(end))
        return false;
    const QByteArray footer = lancador::swf::projectorFooter(quint32(movieBytes));
    return file.write(footer) == footer.size();
}

// Each kind of program row, alone in a collection, reported by what its file is: a projector's
// movie is read alone (and its parts found from the projector's folder), a Windows program needs
// Wine, a movie under a program's name is a movie. A row that cannot start stands under a heading
// that says so, never under one that says it plays or runs.
TEST(CheckReportPrograms, NamesEachProgramRowByWhatItsFileIs) {
    using swf::ActionBytes;
    const QString projectors = u"Projetores Flash (tocam no lançador; o filme de dentro é conferido como os "
                               u"outros) (1)\n"_s;
    const QString noWine = u"Programas do Windows (precisam do Wine, que não está instalado aqui) (1)\n"_s;
    // One row of the table: the path in the catalogue, how to create its file, the host to
    // imitate, and the exit code and text fragments the report must give.
    struct Case {
        const char* name;
        const char* caminho; // the row's path; the file is written at its place below the collection
        // Receives the full path on disk and returns false if the file could not be made. The
        // missing-program case writes nothing and returns true.
        std::function<bool(const QString& file)> write;
        // Whether the imitated host finds an executable called "wine".
        bool wine;
        int exitCode;
        QStringList expected;
        bool windowsHost = false; // a system that runs Windows programs itself
    };
    const auto bytes = [](QByteArray content, bool executable = false) {
        // The inner function is called later, from the loop, when the arguments of bytes are gone,
        // so it holds its own copies of them.
        return [content, executable](const QString& file) {
            return writeFile(file, content) &&
                   (!executable || QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner));
        };
    };
    // Counted from programas/jogo, "fases\Fase2.swf" is the file the case writes, "falta.swf" is
    // missing, and "../../../fora.swf" climbs past programas and the collection itself. That gives
    // the two problems expected below.
    const QByteArray loader = movie(ActionBytes()
                                        .getUrl(u"fases\\Fase2.swf"_s, u"_level0"_s)
                                        .getUrl(u"falta.swf"_s, u"_level1"_s)
                                        .getUrl(u"../../../fora.swf"_s, u"_level2"_s),
                                    6);
    // The inner movies of the first three projectors have versions 6, 7 and 13, so they stand
    // apart from the sixteen version 8 interface movies in the count by version. Version 13 is
    // expected after 8, which a sort by text would turn round. A projector whose inner bytes are
    // not a movie must fall back to being an ordinary Windows program that needs Wine.
    const Case cases[] = {
        // The program part (2 MB) is never read: the megabytes read are the movies'.
        {"uncompressed projector",
         "\\programas\\relogio.exe",
         bytes(projector(movie({}, 6), 2 * 1024 * 1024)),
         false,
         0,
         {projectors + u"  40  Caso  \"\\programas\\relogio.exe\"\n"_s,
          u"== Problemas que uma criança encontraria: 0 =="_s, u" (0,0 MB) =="_s,
          u"Filmes por versão do SWF: versão 6: 1; versão 8: 16\n"_s}},
        {"zlib projector",
         "\\programas\\relogio.exe",
         bytes(projector(swf::compressMovie(movie({}, 7), 'C'))),
         false,
         0,
         {projectors, u"Filmes por versão do SWF: versão 7: 1; versão 8: 16\n"_s}},
        {"LZMA projector",
         "\\programas\\relogio.exe",
         bytes(projector(swf::compressMovie(movie({}, 13), 'Z'))),
         false,
         0,
         {projectors, u"Filmes por versão do SWF: versão 8: 16; versão 13: 1\n"_s}},
        // Its part beside it is found from its folder; the missing and the outside one are told.
        {"projector loading parts",
         "\\programas\\jogo\\jogo.exe",
         [&](const QString& file) {
             // The loader is captured by reference, which holds because the table is used up
             // within this same test body.
             return writeFile(file, projector(loader)) &&
                    writeFile(QFileInfo(file).path() + u"/fases/Fase2.swf"_s, movie());
         },
         false,
         1,
         {projectors, u"== Problemas que uma criança encontraria: 2 =="_s,
          u"Partes que os filmes carregam e que faltam (1)\n"
          u"  40  Caso  \"\\programas\\jogo\\jogo.exe\" carrega \"falta.swf\"\n"_s,
          u"Partes que os filmes carregam de fora da coleção (1)\n"
          u"  40  Caso  \"\\programas\\jogo\\jogo.exe\" carrega \"../../../fora.swf\"\n"_s}},
        {"projector whose movie is not a movie",
         "\\programas\\mentira.exe",
         bytes(projector("not a movie at all, whatever the footer says")),
         false,
         1,
         {noWine + u"  40  Caso  \"\\programas\\mentira.exe\"\n"_s,
          u"Programas que não podem ser iniciados neste sistema (1)\n"
          u"  40  Caso  \"\\programas\\mentira.exe\": é um programa para Windows e o Wine não está "
          u"instalado\n"_s}},
        {"Windows program with Wine",
         "\\programas\\jogo.exe",
         bytes("MZ"),
         true,
         0,
         {u"Programas do Windows (rodam com o Wine, instalado aqui: /opt/wine/bin/wine) (1)\n"
          u"  40  Caso  \"\\programas\\jogo.exe\"\n"_s,
          u"== Problemas que uma criança encontraria: 0 =="_s}},
        {"program of this system",
         "\\programas\\jogo.sh",
         bytes("#!/bin/sh\n", true),
         false,
         0,
         {u"Programas deste sistema (rodam aqui) (1)\n  40  Caso  \"\\programas\\jogo.sh\"\n"_s,
          u"== Problemas que uma criança encontraria: 0 =="_s}},
        {"missing program",
         "\\programas\\falta.exe",
         [](const QString&) { return true; },
         false,
         1,
         {u"Programas que faltam (veja os problemas) (1)\n  40  Caso  \"\\programas\\falta.exe\"\n"_s,
          u"Arquivos de atividade ausentes (1)\n  40  Caso  \"\\programas\\falta.exe\"\n"_s}},
        // Checked as a movie: the player could not read it.
        {"movie named as a program",
         "\\programas\\renomeado.exe",
         bytes(swf::compressMovie(movie(), 'C').chopped(20)),
         false,
         1,
         {u"Filmes Flash com nome de programa (tocam no lançador como filmes) (1)\n"_s,
          u"Filmes que o player não consegue ler (1)\n"
          u"  40  Caso  \"\\programas\\renomeado.exe\": o arquivo está cortado"_s}},
        {"projector over the size limit",
         "\\programas\\enorme.exe",
         [](const QString& file) { return writeHugeProjector(file, qint64(300) * 1024 * 1024); },
         false,
         1,
         {u"Projetores Flash que o lançador não toca (veja os problemas) (1)\n"
          u"  40  Caso  \"\\programas\\enorme.exe\"\n"_s,
          u"Projetores e filmes Flash que o lançador não toca (1)\n"
          u"  40  Caso  \"\\programas\\enorme.exe\": o filme Flash dentro dele tem 300 MiB, mais "
          u"do que os 256 MiB que o tocador aceita\n"_s,
          u" (0,0 MB) =="_s}},
        {"movie named as a program over the size limit",
         "\\programas\\grande.exe",
         [](const QString& file) {
             QFile huge(file);
             // The movie is written first and then stretched, since resizing by name needs an
             // existing file. There is no projector footer here: the whole file counts as the
             // movie, which is why the message gives 300 MiB.
             return writeFile(file, movie()) && huge.resize(qint64(300) * 1024 * 1024); // sparse
         },
         false,
         1,
         {u"Filmes Flash com nome de programa que o lançador não toca (veja os problemas) (1)\n"
          u"  40  Caso  \"\\programas\\grande.exe\"\n"_s,
          u"Projetores e filmes Flash que o lançador não toca (1)\n"
          u"  40  Caso  \"\\programas\\grande.exe\": o filme Flash dentro dele tem 300 MiB"_s}},
        {"program of this system that is not executable",
         "\\programas\\jogo.sh",
         bytes("#!/bin/sh\n"),
         false,
         1,
         {u"Programas deste sistema que não podem ser iniciados (veja os problemas) (1)\n"
          u"  40  Caso  \"\\programas\\jogo.sh\"\n"_s,
          u"Programas que não podem ser iniciados neste sistema (1)\n"
          u"  40  Caso  \"\\programas\\jogo.sh\": o arquivo não é um programa executável\n"_s}},
        {"Windows program on Windows",
         "\\programas\\jogo.exe",
         bytes("MZ", true),
         false,
         0,
         {u"Programas do Windows (este sistema os roda) (1)\n  40  Caso  \"\\programas\\jogo.exe\"\n"_s},
         true},
        {"Windows program on Windows that is not executable",
         "\\programas\\jogo.exe",
         bytes("MZ"),
         false,
         1,
         {u"Programas do Windows que não podem ser iniciados (veja os problemas) (1)\n"
          u"  40  Caso  \"\\programas\\jogo.exe\"\n"_s,
          u"Programas que não podem ser iniciados neste sistema (1)\n"_s},
         true},
    };
    // Each case gets its own temporary folder, so a file left by one case cannot be found by the
    // next. The trace adds the case's name to any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString collection = dir.path() + u"/colecao"_s;
        ASSERT_TRUE(writeInterfaceMovies(collection));
        QString onDisk = QString::fromLatin1(c.caminho);
        // The catalogue writes paths with backslashes, and the file has to be made with forward
        // slashes. The leading backslash becomes the separator after the collection's folder, so a
        // case's path must begin with one.
        onDisk.replace(u'\\', u'/');
        ASSERT_TRUE(c.write(collection + onDisk));
        ASSERT_TRUE(
            writeFile(collection + u"/config/dorvi.xml"_s,
                      dataPacket(catalogueFields(), row("40", "3A", "Ci\xEAncias", "Caso", c.caminho, "S"))));
        lancador::ProgramHost host;
        host.runsWindowsPrograms = c.windowsHost;
        // An empty string means the program was not found. The Wine path is an invented one that
        // the test does not create; the report is only expected to print it in its heading.
        host.findExecutable = [wine = c.wine](const QString& name) {
            return wine && name == u"wine" ? u"/opt/wine/bin/wine"_s : QString();
        };
        // Runs inside the test process, unlike runReport, because the host has to be handed over
        // as an object. This lets the Windows cases run on a system that is not Windows.
        const lancador::ReportOutput report = lancador::runCollectionReport(collection, host);
        const QString text = QString::fromUtf8(report.text);
        EXPECT_EQ(report.exitCode, c.exitCode) << text.toStdString();
        for (const QString& part : c.expected)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n---\n" << text.toStdString();
        // Each row is named once among the program rows, by its one kind.
        EXPECT_TRUE(text.contains(u"== Linhas de programa (executavel S): 1 ==\n"_s)) << text.toStdString();
    }
}

TEST_F(CheckReportTest, UnreadableCollectionExitsWithTwo) {
    // An opening tag that is never closed, so the catalogue file exists but cannot be parsed. The
    // message must differ from the one for an absent file, checked next.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"), "<DATAPACKET>"));
    const Report broken = runReport(root);
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.text.contains(
        QStringLiteral("Catálogo ausente ou ilegível (1)\n  o catálogo não pôde ser lido (cdxtb: Cannot read")))
        << broken.text.toStdString();

    // The same collection is used again with the catalogue gone. The interface movies are still
    // there, so it is still treated as a collection and the report names the absent file.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/config/dorvi.xml")));
    const Report missing = runReport(root);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.text.contains(QStringLiteral("Catálogo ausente ou ilegível (1)\n  o arquivo ")))
        << missing.text.toStdString();
    EXPECT_TRUE(missing.text.contains(QStringLiteral("dorvi.xml não existe\n"))) << missing.text.toStdString();

    // This folder does not exist at all; only the exit code is checked.
    const Report noFolder = runReport(root + QStringLiteral("/nada"));
    EXPECT_EQ(noFolder.exitCode, 2);

    // A folder with nothing of a collection (a user's home) gets one sentence, not a list of
    // every movie and the catalogue missing.
    ASSERT_TRUE(writeFile(m_dir.path() + QStringLiteral("/casa/notas.txt"), "x"));
    const Report home = runReport(m_dir.path() + QStringLiteral("/casa"));
    EXPECT_EQ(home.exitCode, 2);
    EXPECT_TRUE(home.text.contains(QStringLiteral("/casa não é uma coleção de atividades")))
        << home.text.toStdString();
    EXPECT_FALSE(home.text.contains(QStringLiteral("Filmes de interface ausentes"))) << home.text.toStdString();
}

} // namespace
