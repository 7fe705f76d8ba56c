/*
 * Checks a generated sample collection by setting the files on disk against the rows they were
 * written from and against the launcher's own readers. One collection is written to a temporary
 * folder before the fixture's first test, and the fixture's tests share it and leave it unchanged;
 * a test that needs a second run or a prepared folder makes its own. The usual path goes from a
 * row of sample::activities() to a file found with letter case ignored, then to its bytes, and
 * from there to the movie parser, the projector check or a plain byte search.
 */
#include "catalogue/datapacket.h"
#include "core/collection.h"
#include "core/pathresolver.h"
#include "format/projector.h"
#include "sample/samplecollection.h"
#include "swfwriter/swfreader.h"
#include "swfwriter/swfwriter.h"

#include "support/printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// A file that cannot be opened and an empty file both give an empty array, so callers have to tell
// failure from content themselves, for example by asserting that the bytes are not empty or that
// the movie parsed is valid.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `root`, by relative path, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& root) {
    // The map keeps its keys sorted, so the key lists of two snapshots can be compared directly,
    // whatever order the directory iterator visits the files in. Relative paths make snapshots of
    // different roots comparable.
    QMap<QString, QByteArray> files;
    const QDir dir(root);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(dir.relativeFilePath(path), readAll(path));
    }
    return files;
}

// The file a catalogue path names, letter case ignored as on the schools' systems; empty when
// there is none.
QString findOnDisk(const QString& root, const QString& caminho) {
    // The walk goes down one folder at a time, because each folder name may differ in case as well
    // as the file name. This gives the same answer on case-sensitive and case-insensitive file
    // systems.
    QString current = root;
    // Catalogue paths begin with a backslash, which would yield an empty first part; skipping
    // empty parts keeps it from being looked up as a name.
    for (const QString& part : caminho.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&part](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.end())
            return {};
        // The spelling found on disk is added, not the one asked for, so a caller can compare the
        // result exactly with a row's diskPath.
        current += QLatin1Char('/') + *match;
    }
    return current;
}

// Writing the collection is done once for the suite, not once per test. The tests must therefore
// not change anything below root(), or the outcome of others would depend on their order.
class SampleCollectionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        QString error;
        ASSERT_TRUE(sample::writeCollection(s_dir->path(), &error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        // Destroying the QTemporaryDir also removes the folder and everything in it.
        delete s_dir;
        s_dir = nullptr;
    }
    static QString root() { return s_dir->path(); }
    static QString config(const QString& name) { return root() + QStringLiteral("/config/") + name; }

    // A pointer, so that the folder is made and removed with the suite and not during static
    // initialisation. root() and config() dereference it and may be called only between set-up and
    // tear-down.
    static QTemporaryDir* s_dir;
};

QTemporaryDir* SampleCollectionTest::s_dir = nullptr;

TEST_F(SampleCollectionTest, TwoRunsWriteTheSameBytes) {
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    ASSERT_TRUE(sample::writeCollection(second.path()));
    const QMap<QString, QByteArray> first = snapshot(root());
    const QMap<QString, QByteArray> again = snapshot(second.path());
    // Equal key lists are checked first, because the loop walks the first run alone and would not
    // notice an extra file in the second. The size check at the end keeps two empty folders from
    // passing as equal.
    EXPECT_EQ(first.keys(), again.keys());
    for (auto it = first.begin(); it != first.end(); ++it)
        EXPECT_TRUE(again.value(it.key()) == it.value()) << it.key().toStdString() << " differs between runs";
    EXPECT_GT(first.size(), 100);
}

// What one interface movie must look like; the sizes are those the parser reports for the movie's
// stage.
struct InterfaceCase {
    const char* file;
    int width;
    int height;
    const char* pressCommand; // nullptr: no button; "": any command
};

TEST_F(SampleCollectionTest, ConfigHoldsEveryInterfaceMovieWithItsExactName) {
    const QList<InterfaceCase> cases = {
        {"logo.swf", 121, 69, nullptr},
        {"1ano.swf", 161, 135, nullptr},
        {"2ano.swf", 161, 135, nullptr},
        {"3ANO.swf", 161, 135, nullptr},
        {"4ANO.swf", 161, 135, nullptr},
        {"5ANO.swf", 161, 135, nullptr},
        {"efmat.swf", 156, 116, nullptr},
        {"efpor.swf", 156, 116, nullptr},
        {"efesso.swf", 156, 116, nullptr},
        {"efing.swf", 156, 116, nullptr},
        {"efcie.swf", 156, 116, nullptr},
        {"efinf.swf", 156, 116, nullptr},
        {"Ok.swf", 48, 23, ""},
        {"Sair.swf", 48, 23, "Sair"},
        {"Voltar.swf", 48, 23, "Voltar"},
        {"aguarde_f1.swf", 400, 300, nullptr},
    };
    QStringList expected = {QStringLiteral("dorvi.xml")};
    for (const InterfaceCase& c : cases)
        expected.append(QLatin1String(c.file));
    // The folder is listed, not probed by name, because opening "3ano.swf" would succeed on a
    // case-insensitive system even if the file were called "3ANO.swf". Sorting both lists takes
    // the listing order out of the comparison, and an extra file in the folder fails it as well.
    QStringList actual = QDir(root() + QStringLiteral("/config")).entryList(QDir::Files);
    expected.sort();
    actual.sort();
    EXPECT_EQ(actual, expected) << "names are compared with their letter case";
    QStringList listed = lancador::collection::interfaceMovies();
    listed.append(QStringLiteral("dorvi.xml"));
    listed.sort();
    // The launcher's own list of interface movies has to name the same files, so a movie added on
    // one side alone fails here.
    EXPECT_EQ(listed, expected);

    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.file);
        const swf::Movie movie = swf::Movie::parse(readAll(config(QLatin1String(c.file))));
        ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
        EXPECT_EQ(movie.width(), c.width);
        EXPECT_EQ(movie.height(), c.height);
        const QList<swf::Button> buttons = movie.buttons();
        // A null pointer has to be ruled out before the first character is read below.
        if (!c.pressCommand) {
            EXPECT_TRUE(buttons.isEmpty());
            continue;
        }
        ASSERT_EQ(buttons.size(), 1);
        // Each of the four low bits stands for one button state, so 0x0f means that one record
        // serves all four.
        EXPECT_EQ(buttons[0].stateFlags, 0x0f) << "up, over, down and hit";
        ASSERT_EQ(buttons[0].actions.size(), 1);
        EXPECT_EQ(buttons[0].actions[0].conditions, swf::OverUpToOverDown) << "the command goes on press";
        ASSERT_EQ(buttons[0].actions[0].actions.size(), 1);
        const QString url = buttons[0].actions[0].actions[0].url;
        ASSERT_TRUE(url.startsWith(QLatin1String("FSCommand:"))) << url.toStdString();
        // The first character tells an empty string from a named command. "FSCommand:" is ten
        // characters long, so mid(10) of "FSCommand:Sair" is "Sair"; for Ok.swf it is enough that
        // something follows the colon.
        if (*c.pressCommand) {
            EXPECT_EQ(url.mid(10), QLatin1String(c.pressCommand));
        } else {
            EXPECT_FALSE(url.mid(10).isEmpty());
        }
    }

    // The waiting animation moves: several frames that move what they placed.
    const swf::Movie waiting = swf::Movie::parse(readAll(config(QStringLiteral("aguarde_f1.swf"))));
    EXPECT_GE(waiting.shownFrameCount(), 10);
    // In a PlaceObject2 tag the lowest bit of the first flag byte marks a change to an object
    // already on the stage. Counting those tags separates real movement from frames that only
    // place new objects.
    const auto moves = std::count_if(waiting.tags().begin(), waiting.tags().end(), [](const swf::Tag& tag) {
        return tag.code == swf::TagPlaceObject2 && (quint8(tag.body[0]) & 0x01);
    });
    EXPECT_GT(moves, 10);
    // The buttons click when pressed.
    for (const char* button : {"Ok.swf", "Sair.swf", "Voltar.swf"}) {
        const swf::Movie movie = swf::Movie::parse(readAll(config(QLatin1String(button))));
        EXPECT_TRUE(movie.tagCodes().contains(swf::TagDefineButtonSound)) << button;
    }
}

TEST_F(SampleCollectionTest, CatalogueIsOneDelphiStyleLineInWindows1252) {
    // The raw bytes are checked before any decoding, since line breaks, the missing encoding name
    // and the one-byte accents would no longer be visible in the decoded text.
    const QByteArray bytes = readAll(config(QStringLiteral("dorvi.xml")));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    EXPECT_FALSE(bytes.contains("encoding"));
    // The escape ends at the "t", which is not a hexadecimal digit, so the literal holds the byte
    // 0xE1 followed by "tica".
    EXPECT_TRUE(bytes.contains("disciplina=\"Matem\xe1tica\"")) << "á as the single byte 0xE1";
    EXPECT_FALSE(bytes.contains("\xc3\xa1")) << "no UTF-8";
    EXPECT_TRUE(bytes.endsWith("</DATAPACKET>"));

    // Whether Qt knows this encoding by name depends on how it was built, hence the check that the
    // decoder is valid before it is used.
    QStringDecoder decoder("windows-1252");
    ASSERT_TRUE(decoder.isValid());
    const QString text = decoder.decode(bytes);
    ASSERT_FALSE(decoder.hasError());
    // The declaration names no encoding, so the XML parser would take the bytes as UTF-8. The text
    // is converted first to make that true; the original bytes with 0xE1 would give broken names.
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(utf8.constData(), size_t(utf8.size()));
    ASSERT_TRUE(parsed) << parsed.description();

    const pugi::xml_node packet = document.child("DATAPACKET");
    ASSERT_TRUE(packet);
    EXPECT_STREQ(packet.attribute("Version").value(), "2.0");
    QStringList fields;
    for (const pugi::xml_node field : packet.child("METADATA").child("FIELDS").children("FIELD")) {
        fields.append(QString::fromUtf8(field.attribute("attrname").value()));
        const bool number = fields.last() == QLatin1String("cod_disp");
        EXPECT_STREQ(field.attribute("fieldtype").value(), number ? "i4" : "string");
        // An attribute that is not there counts as empty, so this demands a WIDTH on every text
        // field and none on the number cod_disp.
        EXPECT_EQ(field.attribute("WIDTH").empty(), number);
    }
    EXPECT_EQ(fields,
              (QStringList{QStringLiteral("serie"), QStringLiteral("disciplina"), QStringLiteral("tipo"),
                           QStringLiteral("cod_web"), QStringLiteral("descricao"), QStringLiteral("categoria"),
                           QStringLiteral("caminho"), QStringLiteral("executavel"), QStringLiteral("cod_disp")}));

    // The file says what the rows say.
    const QList<sample::Activity> activities = sample::activities();
    int index = 0;
    for (const pugi::xml_node row : packet.child("ROWDATA").children("ROW")) {
        // Stops before a surplus ROW would read past the end of the list. The comparison after the
        // loop catches the opposite case, a file with too few rows.
        ASSERT_LT(index, activities.size());
        const sample::Activity& a = activities[index++];
        EXPECT_EQ(QString::fromUtf8(row.attribute("disciplina").value()), a.disciplina);
        EXPECT_EQ(QString::fromUtf8(row.attribute("descricao").value()), a.descricao);
        EXPECT_EQ(QString::fromUtf8(row.attribute("caminho").value()), a.caminho);
        EXPECT_EQ(row.attribute("cod_disp").as_int(), a.codDisp);
    }
    EXPECT_EQ(index, activities.size());
}

// The launcher's own catalogue reader takes the file as it is.
TEST_F(SampleCollectionTest, LauncherReadsTheCatalogue) {
    const lancador::DataPacketResult result =
        lancador::readDataPacket(readAll(config(QStringLiteral("dorvi.xml"))));
    // The table is optional and is dereferenced next, so a failed read has to end the test here
    // with the reader's message.
    ASSERT_TRUE(result.table.has_value()) << result.error.toStdString();
    const lancador::RowTable& table = *result.table;
    const QList<sample::Activity> rows = sample::activities();
    ASSERT_EQ(table.rowCount(), rows.size());
    // The file spells this field in small letters, so finding it in capitals shows that the lookup
    // ignores case. The later checks for 0 or more keep a negative index from being used to read a
    // cell.
    const int disciplina = table.fieldIndex(u"DISCIPLINA");
    const int caminho = table.fieldIndex(u"caminho");
    const int codDisp = table.fieldIndex(u"cod_disp");
    ASSERT_GE(disciplina, 0);
    ASSERT_GE(caminho, 0);
    ASSERT_GE(codDisp, 0);
    for (int row = 0; row < table.rowCount(); ++row) {
        EXPECT_EQ(table.text(row, disciplina).toString(), rows[row].disciplina);
        EXPECT_EQ(table.text(row, caminho).toString(), rows[row].caminho);
        // The table hands out cells as text, so the number is turned into its decimal form for the
        // comparison.
        EXPECT_EQ(table.text(row, codDisp).toString(), QString::number(rows[row].codDisp));
    }
}

TEST_F(SampleCollectionTest, RowsCoverEveryYearDisciplineAndKind) {
    const QList<sample::Activity> rows = sample::activities();
    EXPECT_GE(rows.size(), 130);
    EXPECT_LE(rows.size(), 180);

    const QStringList years = {QStringLiteral("1A"), QStringLiteral("2A"), QStringLiteral("3A"),
                               QStringLiteral("4A"), QStringLiteral("5A")};
    const QStringList everyYear = {QStringLiteral("Matemática"), QStringLiteral("Português"),
                                   QStringLiteral("Geografia"),  QStringLiteral("História"),
                                   QStringLiteral("Ciências"),   QStringLiteral("Informática")};
    const QString english = QStringLiteral("Inglês");
    // Both maps count rows under keys such as "3A/Matemática". A row of type "lumarend" is counted
    // as a lesson and a row of any other type as a quiz.
    QMap<QString, int> lessons;
    QMap<QString, int> quizzes;
    for (const sample::Activity& row : rows) {
        EXPECT_TRUE(years.contains(row.serie)) << row.serie.toStdString();
        EXPECT_TRUE(everyYear.contains(row.disciplina) || row.disciplina == english)
            << row.disciplina.toStdString();
        const QString key = row.serie + QLatin1Char('/') + row.disciplina;
        (row.tipo == QLatin1String("lumarend") ? lessons : quizzes)[key]++;
        EXPECT_FALSE(row.descricao.isEmpty());
        EXPECT_FALSE(row.categoria.isEmpty());
        EXPECT_TRUE(row.caminho.startsWith(QLatin1Char('\\'))) << row.caminho.toStdString();
        EXPECT_FALSE(row.caminho.contains(QLatin1Char('/')));
    }
    for (const QString& year : years) {
        QStringList subjects = everyYear;
        // Comparing as text works because the years differ in their first digit: "3A", "4A" and
        // "5A" pass, "1A" and "2A" do not.
        if (year >= QLatin1String("3A"))
            subjects.append(english);
        for (const QString& subject : subjects) {
            const QString key = year + QLatin1Char('/') + subject;
            // value() gives 0 for a key that was never counted, so a combination without rows
            // fails instead of being passed over.
            EXPECT_GE(lessons.value(key), 2) << key.toStdString();
            EXPECT_GE(quizzes.value(key), 2) << key.toStdString();
        }
    }
    for (const QString& year : {QStringLiteral("1A"), QStringLiteral("2A")}) {
        EXPECT_EQ(
            lessons.value(year + QLatin1Char('/') + english) + quizzes.value(year + QLatin1Char('/') + english), 0)
            << "no English in " << year.toStdString();
    }

    // Codes worth searching: some code is a prefix of others.
    QSet<QString> codes;
    for (const sample::Activity& row : rows)
        codes.insert(row.codWeb);
    EXPECT_TRUE(codes.contains(QStringLiteral("12")) && codes.contains(QStringLiteral("120")));
    // Searching for "12" should bring up as many rows as first-year Portuguese has. A code
    // starting with 12 in another subject, or a Portuguese one without it, upsets the balance
    // unless both happen equally often.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.codWeb.startsWith(u"12"); }),
              std::count_if(rows.begin(), rows.end(),
                            [](const auto& r) { return r.serie == u"1A" && r.disciplina == u"Português"; }));
}

TEST_F(SampleCollectionTest, EveryRowButOneFindsItsFileAndSomePathsDifferInCase) {
    // The counters gather what the loop sees and are judged after it, so the rare kinds have to
    // occur and not merely be correct where they do.
    int missing = 0;
    int caseDiffers = 0;
    int programs = 0;
    int projectors = 0;
    int commandMovies = 0;
    int quizMovies = 0;
    int typedAnswerQuizzes = 0;
    int narratedLessons = 0;
    for (const sample::Activity& row : sample::activities()) {
        SCOPED_TRACE(row.caminho.toStdString());
        const QString found = findOnDisk(root(), row.caminho);
        if (found.isEmpty()) {
            // A file that cannot be found is accepted only for the row marked as missing, and its
            // diskPath must not exist either. The final count holds this to one row.
            ++missing;
            EXPECT_TRUE(row.missing);
            EXPECT_FALSE(QFileInfo::exists(root() + QLatin1Char('/') + row.diskPath));
            continue;
        }
        EXPECT_FALSE(row.missing);
        // This comparison heeds letter case: diskPath must be the spelling really used on disk,
        // even where the catalogue path differs.
        EXPECT_EQ(found, root() + QLatin1Char('/') + row.diskPath);
        // diskPath is brought into the catalogue's form, so "Atividades/a.swf" becomes
        // "\Atividades\a.swf". What then still differs from caminho is the spelling, in practice
        // its letter case, since the search above has already matched the parts.
        QString asOnDisk = QLatin1Char('\\') + row.diskPath;
        asOnDisk.replace(QLatin1Char('/'), QLatin1Char('\\'));
        caseDiffers += asOnDisk != row.caminho ? 1 : 0;

        const QByteArray bytes = readAll(found);
        if (row.executavel == QLatin1String("S")) {
            // Projectors are sorted out first because they share the "S" mark with the shell
            // scripts but have no script header. Both kinds leave the loop here, as neither is a
            // bare movie for the parser below.
            if (lancador::swf::movieLocationOfFile(found).isProjector()) {
                ++projectors;
                continue;
            }
            ++programs;
            EXPECT_TRUE(bytes.startsWith("#!/bin/sh\n"));
            EXPECT_TRUE(QFileInfo(found).permissions() & QFileDevice::ExeOwner);
            continue;
        }
        EXPECT_TRUE(row.executavel == QLatin1String("N") || row.executavel.isEmpty());
        const swf::Movie movie = swf::Movie::parse(bytes);
        ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
        EXPECT_EQ(movie.width(), 800);
        EXPECT_EQ(movie.height(), 600);
        for (const QList<swf::Action>& actions : movie.frameActions()) {
            // This adds one for each matching frame action, not for each movie, so the expected
            // total of 1 also rules out a movie that sends two commands.
            for (const swf::Action& action : actions)
                commandMovies += action.url.startsWith(QLatin1String("FSCommand:")) ? 1 : 0;
        }
        if (row.tipo != QLatin1String("lumarend") && !movie.buttons().isEmpty()) {
            ++quizMovies;
            // Answers lead to the "Muito bem!" and "Tente de novo" frames, which lead back.
            QSet<int> targets;
            // The frames that any button can jump to are collected as a set, so the number of
            // answers does not matter. An ordinary quiz gives 0 for the question and 1 and 2 for
            // the verdicts; the typed one never jumps back to 0 and gives just 1 and 2.
            for (const swf::Button& button : movie.buttons()) {
                for (const swf::ButtonActions& entry : button.actions) {
                    for (const swf::Action& action : entry.actions)
                        targets.insert(action.frame);
                }
            }
            targets.remove(-1); // steps that jump nowhere
            // The quiz answered by typing shows its verdict until the next answer.
            if (targets == QSet<int>{1, 2} && movie.tagCodes().contains(swf::TagDefineEditText))
                ++typedAnswerQuizzes;
            else
                EXPECT_EQ(targets, (QSet<int>{0, 1, 2}));
            EXPECT_EQ(movie.shownFrameCount(), 3);
        }
        const QList<int> tags = movie.tagCodes();
        // A sound tag ahead of the first ShowFrame starts with the first frame. The test for 0 or
        // more is needed because indexOf gives -1 for a movie without sound, and -1 would count as
        // coming earlier.
        narratedLessons += tags.indexOf(swf::TagStartSound) >= 0 &&
                                   tags.indexOf(swf::TagStartSound) < tags.indexOf(swf::TagShowFrame)
                               ? 1
                               : 0;
    }
    EXPECT_EQ(typedAnswerQuizzes, 1);
    EXPECT_EQ(narratedLessons, 1);
    EXPECT_EQ(missing, 1);
    EXPECT_GE(caseDiffers, 10);
    EXPECT_EQ(programs, 2);
    EXPECT_EQ(projectors, 1);
    EXPECT_EQ(commandMovies, 1);
    EXPECT_GE(quizMovies, 50);
}

// The lesson in parts: its main movie and the part after it name the next part as an author
// would, with backslashes and in other letter case, relative to the main movie's folder, where
// the player finds it.
TEST_F(SampleCollectionTest, TheLessonInPartsFindsItsPartsFromItsFolder) {
    const QList<sample::Activity> rows = sample::activities();
    // The title is matched together with the year, so that a lesson of the same title in another
    // year would not be picked.
    const auto lesson = std::find_if(rows.begin(), rows.end(), [](const sample::Activity& row) {
        return row.descricao == QStringLiteral("Sistema monetário") && row.serie == QStringLiteral("3A");
    });
    ASSERT_NE(lesson, rows.end());
    const QString folder = QFileInfo(root() + QLatin1Char('/') + lesson->diskPath).path();
    const lancador::PathResolver resolver(root());
    struct Step {
        QString movie; // from the lesson's folder; empty for the main movie
        QByteArray loads;
        QString part;
    };
    const std::vector<Step> steps = {
        {QString(), "partes\\PARTE2.SWF", QStringLiteral("Partes/Parte2.swf")},
        {QStringLiteral("Partes/Parte2.swf"), "PARTES\\parte3.swf", QStringLiteral("Partes/Parte3.swf")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.loads.toStdString());
        const QByteArray bytes = readAll(step.movie.isEmpty() ? root() + QLatin1Char('/') + lesson->diskPath
                                                              : folder + u'/' + step.movie);
        // The name is looked for in the raw file, so it must be stored there uncompressed. The
        // added zero byte makes the match reach the end of the string, and a longer name with the
        // same start does not pass.
        EXPECT_TRUE(bytes.contains(step.loads + '\0'));
        // Both steps resolve against the main movie's folder, even the one read from
        // Partes/Parte2.swf. Taken from that part's own folder, "PARTES\parte3.swf" would point to
        // Partes/Partes.
        const lancador::PathResolver::Result found =
            resolver.resolve(folder + u'/' + QString::fromLatin1(step.loads));
        // An exact match would also find the file, but would mean that the sample no longer
        // exercises names in other letter case.
        EXPECT_EQ(found.match, lancador::PathResolver::Match::OtherCase);
        EXPECT_EQ(found.localPath, folder + u'/' + step.part);
        EXPECT_TRUE(swf::Movie::parse(readAll(found.localPath)).isValid());
    }
}

// The projector: a program row whose file is a made-up program part, then a lesson's movie, then
// the footer that finds it. The movie names its second part as an author would, relative to the
// projector's folder, where the player finds it.
TEST_F(SampleCollectionTest, TheProjectorCarriesALessonThatLoadsItsPartFromItsFolder) {
    const QList<sample::Activity> rows = sample::activities();
    const auto program = std::find_if(rows.begin(), rows.end(), [](const sample::Activity& row) {
        return row.caminho.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
    });
    ASSERT_NE(program, rows.end());
    EXPECT_EQ(program->executavel, QStringLiteral("S"));
    EXPECT_EQ(program->serie, QStringLiteral("2A"));
    EXPECT_EQ(program->disciplina, QStringLiteral("Informática"));
    EXPECT_EQ(program->tipo, QStringLiteral("lumarend"));

    const QString file = root() + QLatin1Char('/') + program->diskPath;
    const QByteArray bytes = readAll(file);
    // "MZ" is the signature that opens DOS and Windows executables.
    EXPECT_TRUE(bytes.startsWith("MZ"));
    const lancador::swf::MovieLocation location = lancador::swf::movieLocationOfFile(file);
    ASSERT_TRUE(location.isProjector());
    // A few kilobytes of program before the movie, the eight bytes of the footer after it.
    EXPECT_GE(location.offset, 1024);
    EXPECT_LE(location.offset, 16 * 1024);
    // The three pieces have to fill the file exactly. With an offset of 4096, a movie of 20000
    // bytes and a footer of 8, the file must be 24104 bytes long; stray bytes after the footer
    // would fail.
    EXPECT_EQ(location.offset + location.length + lancador::swf::ProjectorFooterSize, bytes.size());
    // The movie is cut out by the reported offset and length, so parsing it also proves that those
    // two numbers are right.
    const QByteArray movieBytes = bytes.mid(location.offset, location.length);
    const swf::Movie movie = swf::Movie::parse(movieBytes);
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    EXPECT_EQ(movie.width(), 800);
    EXPECT_EQ(movie.height(), 600);

    // The literal is wrapped in a QByteArray first, because adding '\0' to a plain literal is
    // pointer arithmetic with zero and would leave the terminator out of the search.
    EXPECT_TRUE(movieBytes.contains(QByteArray("telas\\TELA2.SWF") + '\0'));
    const QString folder = QFileInfo(file).path();
    const lancador::PathResolver::Result part =
        lancador::PathResolver(root()).resolve(folder + QStringLiteral("/telas\\TELA2.SWF"));
    EXPECT_EQ(part.match, lancador::PathResolver::Match::OtherCase);
    EXPECT_EQ(part.localPath, folder + QStringLiteral("/Telas/Tela2.swf"));
    EXPECT_TRUE(swf::Movie::parse(readAll(part.localPath)).isValid());
}

// This suite has a name of its own because GoogleTest does not let TEST and TEST_F share one. Its
// tests put files in the folder before the collection is written, which the shared folder does not
// allow.
TEST(SampleCollection, WritingAgainKeepsTheMissingRowMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<sample::Activity> rows = sample::activities();
    const auto missing =
        std::find_if(rows.begin(), rows.end(), [](const sample::Activity& row) { return row.missing; });
    ASSERT_NE(missing, rows.end());
    // An empty file is planted exactly where the missing row points. Writing the collection has to
    // remove it, or that row would suddenly find a file; the text file beside it shows that the
    // folder is not simply emptied.
    const QString path = dir.filePath(missing->diskPath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile planted(path);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    const QString unrelated = dir.filePath(QStringLiteral("Atividades/leia-me.txt"));
    QFile other(unrelated);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    ASSERT_TRUE(sample::writeCollection(dir.path()));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(unrelated)) << "files of other names stay";
}

TEST(SampleCollection, ReportsAFolderItCannotWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder cannot be created where a regular file of the same name stands, which makes the
    // failure certain without relying on permissions. The message has to name the place that
    // failed.
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the config folder should go
    blocker.close();
    QString error;
    EXPECT_FALSE(sample::writeCollection(dir.path(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("config"))) << error.toStdString();
}

} // namespace
