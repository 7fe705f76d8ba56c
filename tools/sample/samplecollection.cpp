/*
 * Generates a whole sample collection on disk from tables held in the code. buildRows crosses the
 * years with the subjects' topics, gives a lesson row and a quiz row for each topic and turns some
 * of them into special cases; the row's content value later selects the function that makes its
 * bytes. writeCollection creates the root folder, then writes the interface movies, the catalogue
 * and the activities, and stops at the first failure. No random or time value enters the rows, so
 * activities() lists the same rows that writeCollection writes, in the same order.
 */
#include "sample/samplecollection.h"

#include "core/collection.h"
#include "format/projector.h"

#include "swfwriter/samplemovies.h"
#include "swfwriter/swfwriter.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <array>

namespace sample {

namespace collection = lancador::collection;

namespace {

using swf::Actions;
using swf::ButtonAction;
using swf::Shape;
using swf::Writer;

constexpr int ActivityWidth = 800;
constexpr int ActivityHeight = 600;

// The strings are UTF-16 literals, which live as long as the program, so plain pointers suffice. A
// title does more than show: fileStem makes the file name from it, and buildRows compares it with
// fixed texts to pick the special rows. Rewording a title therefore renames a file and can quietly
// turn a special row back into a plain one.
struct Topic {
    int year;
    const char16_t* title;
    const char16_t* category;
};

// quizMovie needs three answers with the right one in front, as it moves entry 0 and draws three
// buttons. The typed-answer quiz holds a single answer and goes to another function.
struct Question {
    QString text;
    QStringList answers; // the first is the right one
};

// One subject with what buildRows needs to name, number and colour its rows. The digit also steers
// choices there: 1 and 2 get special positions and codes, 3 and 4 an empty executavel. Two
// subjects with the same digit would produce the same codes.
struct Discipline {
    const char16_t* name; // as the catalogue writes it
    const char* folder;   // below Atividades/
    const char* prefix;   // of the file names
    int digit;            // second digit of the activity codes
    QColor colour;
    QList<Topic> topics;
    QList<Question> questions; // for quizzes; Matemática computes its own
};

// The subjects of the collection and, per year, the topics each teaches. Every topic gives one
// lesson and one quiz.
QList<Discipline> disciplines() {
    // An empty question list, as Matemática has, sends buildRows to mathQuestion. A year without
    // topics gives no rows, as with Inglês in years 1 and 2. The 76 topics make 152 rows. The
    // names have to match the first catalogue value of the discipline tiles, or tileColour finds
    // no colour.
    return {
        {u"Matemática",
         "MAT",
         "Mat",
         1,
         QColor(0x3f, 0x8e, 0xfc),
         {{1, u"Números de 0 a 10", u"Números e operações"},
          {1, u"Adição simples", u"Números e operações"},
          {1, u"Formas geométricas", u"Geometria"},
          {2, u"Dezenas e unidades", u"Números e operações"},
          {2, u"Subtração", u"Números e operações"},
          {2, u"Medidas de comprimento", u"Grandezas e medidas"},
          {3, u"Adição com reserva", u"Números e operações"},
          {3, u"Tabuada do 2 ao 5", u"Números e operações"},
          {3, u"Sistema monetário", u"Grandezas e medidas"},
          {4, u"Multiplicação", u"Números e operações"},
          {4, u"Divisão exata", u"Números e operações"},
          {4, u"Gráficos e tabelas", u"Tratamento da informação"},
          {5, u"Frações", u"Números e operações"},
          {5, u"Números decimais", u"Números e operações"},
          {5, u"Área e perímetro", u"Grandezas e medidas"}},
         {}},
        {u"Português",
         "POR",
         "Por",
         2,
         QColor(0xf2, 0x5f, 0x5c),
         {{1, u"Vogais", u"Alfabetização"},
          {1, u"O alfabeto", u"Alfabetização"},
          {1, u"Rimas e cantigas", u"Leitura"},
          {2, u"Sílabas", u"Alfabetização"},
          {2, u"Encontros vocálicos", u"Ortografia"},
          {2, u"Leitura de fábulas", u"Leitura"},
          {3, u"Substantivos", u"Gramática"},
          {3, u"M antes de P e B", u"Ortografia"},
          {3, u"Bilhetes e cartas", u"Produção de texto"},
          {4, u"Adjetivos", u"Gramática"},
          {4, u"Acentuação", u"Ortografia"},
          {4, u"Interpretação de texto", u"Leitura"},
          {5, u"Verbos", u"Gramática"},
          {5, u"Pontuação", u"Ortografia"},
          {5, u"Crônicas", u"Leitura"}},
         {{QStringLiteral("Qual palavra começa com vogal?"),
           {QStringLiteral("Abelha"), QStringLiteral("Bola"), QStringLiteral("Casa")}},
          {QStringLiteral("Quantas sílabas tem BORBOLETA?"),
           {QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("5")}},
          {QStringLiteral("Qual é o plural de PÃO?"),
           {QStringLiteral("pães"), QStringLiteral("pãos"), QStringLiteral("pãoes")}},
          {QStringLiteral("Qual palavra é um verbo?"),
           {QStringLiteral("correr"), QStringLiteral("bonito"), QStringLiteral("mesa")}}}},
        {u"Geografia",
         "GEO",
         "Geo",
         3,
         QColor(0x43, 0xaa, 0x8b),
         {{1, u"Minha casa, minha rua", u"Espaço e paisagem"},
          {1, u"Dia e noite", u"Natureza e sociedade"},
          {2, u"O bairro", u"Espaço e paisagem"},
          {2, u"Meios de transporte", u"Natureza e sociedade"},
          {3, u"Campo e cidade", u"Espaço e paisagem"},
          {3, u"Pontos cardeais", u"Cartografia"},
          {4, u"Regiões do Brasil", u"Cartografia"},
          {4, u"Relevo e hidrografia", u"Natureza e sociedade"},
          {5, u"Mapas e escalas", u"Cartografia"},
          {5, u"Clima e vegetação", u"Natureza e sociedade"}},
         {{QStringLiteral("De que lado o Sol nasce?"),
           {QStringLiteral("Leste"), QStringLiteral("Oeste"), QStringLiteral("Sul")}},
          {QStringLiteral("Qual é a capital do Brasil?"),
           {QStringLiteral("Brasília"), QStringLiteral("Salvador"), QStringLiteral("Recife")}},
          {QStringLiteral("Quantas regiões tem o Brasil?"),
           {QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("7")}}}},
        {u"História",
         "HIS",
         "His",
         4,
         QColor(0xc0, 0x7a, 0x3a),
         {{1, u"Minha história", u"Tempo e memória"},
          {1, u"A família", u"Tempo e memória"},
          {2, u"Brincadeiras de antigamente", u"Tempo e memória"},
          {2, u"A escola", u"Vida em sociedade"},
          {3, u"Povos indígenas", u"História do Brasil"},
          {3, u"O calendário", u"Tempo e memória"},
          {4, u"Chegada dos portugueses", u"História do Brasil"},
          {4, u"Brasil colônia", u"História do Brasil"},
          {5, u"Independência do Brasil", u"História do Brasil"},
          {5, u"Cidadania", u"Vida em sociedade"}},
         {{QStringLiteral("Em que ano o Brasil ficou independente?"),
           {QStringLiteral("1822"), QStringLiteral("1500"), QStringLiteral("1889")}},
          {QStringLiteral("Quem vivia no Brasil antes de 1500?"),
           {QStringLiteral("Indígenas"), QStringLiteral("Portugueses"), QStringLiteral("Espanhóis")}},
          {QStringLiteral("Quantos meses tem o ano?"),
           {QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("7")}}}},
        {u"Inglês",
         "ING",
         "Ing",
         5,
         QColor(0x9b, 0x5d, 0xe5),
         {{3, u"Cores (Colors)", u"Vocabulário"},
          {3, u"Números (Numbers)", u"Vocabulário"},
          {4, u"Animais (Animals)", u"Vocabulário"},
          {4, u"Cumprimentos (Greetings)", u"Conversação"},
          {5, u"Família (Family)", u"Vocabulário"},
          {5, u"Rotina diária (Daily routine)", u"Conversação"}},
         {{QStringLiteral("Como se diz VERMELHO em inglês?"),
           {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Green")}},
          {QStringLiteral("O que quer dizer DOG?"),
           {QStringLiteral("cachorro"), QStringLiteral("gato"), QStringLiteral("pato")}},
          {QStringLiteral("Como se diz TRÊS em inglês?"),
           {QStringLiteral("Three"), QStringLiteral("Tree"), QStringLiteral("Ten")}}}},
        {u"Ciências",
         "CIE",
         "Cie",
         6,
         QColor(0x00, 0xa6, 0xc8),
         {{1, u"Os cinco sentidos", u"Corpo humano"},
          {1, u"Os animais", u"Vida e ambiente"},
          {2, u"As plantas", u"Vida e ambiente"},
          {2, u"Higiene e saúde", u"Corpo humano"},
          {3, u"A água", u"Matéria e energia"},
          {3, u"Seres vivos e não vivos", u"Vida e ambiente"},
          {4, u"Cadeia alimentar", u"Vida e ambiente"},
          {4, u"O sistema solar", u"Terra e universo"},
          {5, u"Sistemas do corpo humano", u"Corpo humano"},
          {5, u"Energia e eletricidade", u"Matéria e energia"}},
         {{QStringLiteral("Qual destes é um ser vivo?"),
           {QStringLiteral("Árvore"), QStringLiteral("Pedra"), QStringLiteral("Nuvem")}},
          {QStringLiteral("Em que planeta nós vivemos?"),
           {QStringLiteral("Terra"), QStringLiteral("Marte"), QStringLiteral("Júpiter")}},
          {QStringLiteral("Com que sentido sentimos cheiros?"),
           {QStringLiteral("Olfato"), QStringLiteral("Tato"), QStringLiteral("Visão")}}}},
        {u"Informática",
         "INF",
         "Inf",
         7,
         QColor(0xff, 0x8c, 0x42),
         {{1, u"Conhecendo o mouse", u"Informática básica"},
          {1, u"Pintura digital", u"Criatividade"},
          {2, u"O teclado", u"Informática básica"},
          {2, u"Jogo da memória", u"Raciocínio"},
          {3, u"Digitação: primeiras letras", u"Digitação"},
          {3, u"Pastas e arquivos", u"Informática básica"},
          {4, u"Internet segura", u"Cidadania digital"},
          {4, u"Editor de textos", u"Aplicativos"},
          {5, u"Pesquisa na internet", u"Cidadania digital"},
          {5, u"Programação com blocos", u"Lógica"}},
         {{QStringLiteral("Para que serve o mouse?"),
           {QStringLiteral("Clicar"), QStringLiteral("Imprimir"), QStringLiteral("Cantar")}},
          {QStringLiteral("Qual tecla apaga o que foi digitado?"),
           {QStringLiteral("Backspace"), QStringLiteral("Shift"), QStringLiteral("Tab")}},
          {QStringLiteral("Na internet, a senha é...?"),
           {QStringLiteral("Segredo"), QStringLiteral("Pública"), QStringLiteral("Do vizinho")}}}},
    };
}

// Selects in writeCollection which function makes the activity's bytes. A row starts as Lesson or
// Quiz, and buildRows overrides that for single titles. It is independent of the catalogue's tipo:
// a lesson row that becomes a Program keeps the lesson kind.
enum class Content {
    Lesson,
    Quiz,
    Program,
    Parts,       // a lesson in three movies, the first loading the others from a subfolder
    TypedAnswer, // a quiz answered by typing a word
    Projector,   // a Windows program carrying a lesson's movie, which loads its second part
};

// A catalogue row together with what its file shows.
struct Row {
    Activity activity;
    Content content = Content::Lesson;
    QColor colour;
    QString heading; // discipline and year, under the title
    Question question;
    QString frameCommand;  // sent once by the lesson's first frame
    bool narrated = false; // the lesson's narration starts with its first frame
};

// "Números de 0 a 10" -> "NumerosDe0A10": plain letters for file names.
QString fileStem(const QString& title) {
    // Decomposition splits an accented letter into its plain letter and a combining mark: ú
    // becomes u and an accent. The letter passes the test below, and the mark is dropped without
    // ending the word.
    const QString plain = title.normalized(QString::NormalizationForm_D);
    QString stem;
    bool startOfWord = true;
    for (const QChar c : plain) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80) {
            stem += startOfWord ? c.toUpper() : c;
            startOfWord = false;
        } else if (!c.isMark()) {
            // Spaces, brackets and other separators are left out but make the next letter a
            // capital: "Família (Family)" gives "FamiliaFamily".
            startOfWord = true;
        }
    }
    return stem;
}

// Arithmetic for the Matemática quizzes, harder year by year, varied by `seed`.
Question mathQuestion(int year, int seed) {
    // The remainders keep a within 2 to 9 and b within 1 to 7 for the row indexes used as seed, so
    // b is never zero in the division. Seed 1 gives a = 9 and b = 6.
    const int a = 2 + (seed * 7) % 8;
    const int b = 1 + (seed * 5) % 7;
    int answer = 0;
    QString text;
    switch (year) {
    case 1:
        answer = a + b;
        text = QStringLiteral("Quanto é %1 + %2?").arg(a).arg(b);
        break;
    case 2:
        answer = a + b - b;
        text = QStringLiteral("Quanto é %1 - %2?").arg(a + b).arg(b);
        break;
    case 3:
        // The units are fixed at 7 and 5, which add up to 12, so every sum needs a carry: with a =
        // 9 and b = 6 the question is 97 + 65 and the answer 162.
        answer = 10 * a + 7 + 10 * b + 5;
        text = QStringLiteral("Quanto é %1 + %2?").arg(10 * a + 7).arg(10 * b + 5);
        break;
    case 4:
        answer = a * b;
        text = QStringLiteral("Quanto é %1 × %2?").arg(a).arg(b);
        break;
    default:
        // Dividing the product a * b by b leaves no remainder: 54 ÷ 6 = 9. Year 5 lands here.
        answer = a;
        text = QStringLiteral("Quanto é %1 ÷ %2?").arg(a * b).arg(b);
        break;
    }
    // The wrong answers are the next two numbers, so they cannot equal the right one. The mixing
    // is left to quizMovie.
    return {text, {QString::number(answer), QString::number(answer + 1), QString::number(answer + 2)}};
}

QString yearLabel(int year) {
    return QStringLiteral("%1º ano").arg(year);
}

// The loops run year, subject, topic, then lesson before quiz. That order fixes rowIndex, which
// selects questions and the spelling of paths and equals the row's position in the result, so
// inserting a topic can change the rows after it.
QList<Row> buildRows() {
    QList<Row> rows;
    const QList<Discipline> subjects = disciplines();
    int rowIndex = 0;
    for (int year = 1; year <= 5; ++year) {
        for (const Discipline& subject : subjects) {
            QList<Topic> topics;
            for (const Topic& topic : subject.topics) {
                if (topic.year == year)
                    topics.append(topic);
            }
            const int count = int(topics.size());
            for (int t = 0; t < count; ++t) {
                const QString title = QString::fromUtf16(topics[t].title);
                const QString folder =
                    QStringLiteral("Atividades/%1/%2ano/").arg(QLatin1String(subject.folder)).arg(year);
                for (const bool lesson : {true, false}) {
                    Row row;
                    Activity& a = row.activity;
                    a.serie = collection::years()[std::size_t(year - 1)].code;
                    a.disciplina = QString::fromUtf16(subject.name);
                    // Games and quizzes alternate along the topics, and the start shifts with the
                    // year: in year 1 the first topic gives a jogo, in year 2 a quiz. The
                    // difference lies in the kind, the description and the file name; quizMovie
                    // builds both alike.
                    const bool game = (t + year) % 2 == 1;
                    a.tipo = lesson ? collection::lessonKind()
                             : game ? QStringLiteral("jogo")
                                    : QStringLiteral("quiz");
                    // Codes: year, subject digit, sequence ("1101"); the first Português rows of
                    // year 1 have the short codes "12" and "120", prefixes of the others.
                    const int sequence = 2 * t + (lesson ? 1 : 2);
                    // The sequence counts lessons and quizzes together: topic 0 takes 01 and 02,
                    // topic 1 takes 03 and 04. The padding keeps these codes at four digits, so
                    // the second Português topic of year 1 starts at "1203".
                    a.codWeb = QStringLiteral("%1%2%3")
                                   .arg(year)
                                   .arg(subject.digit)
                                   .arg(sequence, 2, 10, QLatin1Char('0'));
                    if (year == 1 && subject.digit == 2 && sequence <= 2)
                        a.codWeb = sequence == 1 ? QStringLiteral("12") : QStringLiteral("120");
                    a.descricao =
                        lesson ? title : title + (game ? QStringLiteral(" - jogo") : QStringLiteral(" - desafio"));
                    a.categoria = QString::fromUtf16(topics[t].category);
                    // Listed in the reverse order of the topics; the first two Matemática topics
                    // share a position, so their codes decide.
                    a.codDisp = year * 10 + (count - t);
                    // In year 1 the three Matemática topics would get 13, 12 and 11; this lifts
                    // the second to 13. The lesson and the quiz of one topic share a position in
                    // any case.
                    if (subject.digit == 1 && t == 1)
                        a.codDisp = year * 10 + count;
                    a.executavel = subject.digit == 3 || subject.digit == 4 ? QString() : QStringLiteral("N");

                    // Names come out as Mat_NumerosDe0A10.swf for the lesson and
                    // Mat_NumerosDe0A10_Jogo.swf for the game; the suffix keeps the second from
                    // overwriting the first in their shared folder.
                    QString fileName = QLatin1String(subject.prefix) + QLatin1Char('_') + fileStem(title);
                    if (!lesson)
                        fileName += game ? QStringLiteral("_Jogo") : QStringLiteral("_Quiz");
                    fileName += QStringLiteral(".swf");

                    row.content = lesson ? Content::Lesson : Content::Quiz;
                    row.colour = subject.colour;
                    row.heading = a.disciplina + QStringLiteral(" - ") + yearLabel(year);
                    if (!lesson) {
                        // The index is wrapped by the list's size, so a short list is reused over
                        // the years. An empty list has to be caught first, as a remainder by zero
                        // is undefined.
                        row.question = subject.questions.isEmpty()
                                           ? mathQuestion(year, rowIndex)
                                           : subject.questions[rowIndex % subject.questions.size()];
                    }
                    // Two programs: small scripts that open a window.
                    if ((year == 4 && lesson && title == QStringLiteral("Editor de textos")) ||
                        (year == 5 && !lesson && title == QStringLiteral("Programação com blocos"))) {
                        // These overrides come after the general values because they replace them:
                        // content, executavel, file name and the suffix of the description. The
                        // tipo and the code stay as computed.
                        row.content = Content::Program;
                        a.executavel = QStringLiteral("S");
                        fileName = lesson ? QStringLiteral("editor.sh") : QStringLiteral("Blocos.sh");
                        a.descricao = title + QStringLiteral(" - programa");
                    }
                    // Activities as authors made them: a narrated lesson, a lesson in parts and a
                    // quiz answered by typing.
                    row.narrated = year == 1 && lesson && title == QStringLiteral("Rimas e cantigas");
                    if (year == 3 && lesson && title == QStringLiteral("Sistema monetário"))
                        row.content = Content::Parts;
                    // A Flash projector, as collections ship many activities: a Windows program
                    // with the lesson's movie in it, which the launcher plays in its own player.
                    if (year == 2 && lesson && title == QStringLiteral("O teclado")) {
                        row.content = Content::Projector;
                        a.executavel = QStringLiteral("S");
                        fileName = QStringLiteral("Teclado.exe");
                    }
                    if (year == 4 && !lesson && title == QStringLiteral("Acentuação")) {
                        row.content = Content::TypedAnswer;
                        row.question = {QStringLiteral("Escreva MAÇÃ com letras minúsculas"),
                                        {QStringLiteral("maçã")}};
                    }
                    // One movie that talks to its host.
                    if (year == 1 && lesson && title == QStringLiteral("Conhecendo o mouse"))
                        row.frameCommand = QStringLiteral("quit");
                    // One row whose file the collection lacks.
                    a.missing = year == 4 && lesson && title == QStringLiteral("O sistema solar");

                    // diskPath holds the true spelling with forward slashes, and writeCollection
                    // creates the file from it. caminho starts from the same text and is then
                    // altered, so it may not name the file on a case-sensitive file system.
                    a.diskPath = folder + fileName;
                    // The catalogue writes most paths as they are on disk, and some in other cases,
                    // as collections edited by hand over the years do.
                    QString caminho = QLatin1Char('\\') + a.diskPath;
                    caminho.replace(QLatin1Char('/'), QLatin1Char('\\'));
                    // Lower case throughout for row 0 and for rows 4, 13, 22 and so on: row 0 is
                    // written \atividades\mat\1ano\mat_numerosde0a10.swf. The tests overlap and
                    // the first match wins: row 94 satisfies this one and the next, and becomes
                    // lower case.
                    if (rowIndex == 0 || rowIndex % 9 == 4) {
                        caminho = caminho.toLower();
                    } else if (rowIndex % 11 == 6) {
                        // Folders in capitals, file name untouched: row 6 becomes
                        // \ATIVIDADES\POR\1ANO\Por_Vogais.swf.
                        const qsizetype lastSeparator = caminho.lastIndexOf(QLatin1Char('\\'));
                        caminho = caminho.left(lastSeparator).toUpper() + caminho.mid(lastSeparator);
                    } else if (rowIndex % 13 == 8) {
                        // The reverse, with the extension in capitals too: row 8 becomes
                        // \Atividades\POR\1ano\POR_OALFABETO.SWF.
                        const qsizetype lastSeparator = caminho.lastIndexOf(QLatin1Char('\\'));
                        caminho = caminho.left(lastSeparator) + caminho.mid(lastSeparator).toUpper();
                    }
                    a.caminho = caminho;
                    rows.append(row);
                    ++rowIndex;
                }
            }
        }
    }
    return rows;
}

// ---- movies ----

QColor pastel(const QColor& colour) {
    return QColor::fromHsv(colour.hsvHue(), 40, 252);
}

// A five-pointed star around the origin, so that it can be rotated and scaled in place. Its ten
// corners alternate between the outer radius, at even numbers, and the inner one.
QPainterPath starPath(qreal outer, qreal inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        // Starts straight up, because y grows downwards, and advances 36 degrees a corner. Corner
        // 0 of starPath(90, 40) lies at (0, -90).
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Background and title band shared by lessons and quizzes.
void placeBackdrop(Writer& movie, const Row& row) {
    // The backdrop takes depths 1 to 3 for band, title and heading. Callers put their own objects
    // at depth 4 and above and never remove these three, so they stay behind every frame of the
    // movie.
    movie.setBackgroundColor(pastel(row.colour));
    Shape band;
    const int fill = band.addSolidFill(row.colour);
    const int line = band.addLineStyle(3, row.colour.darker(140));
    band.addRoundedRect(QRectF(30, 24, ActivityWidth - 60, 110), 28, fill, line);
    const int shine = band.addSolidFill(QColor(255, 255, 255, 60));
    band.addRoundedRect(QRectF(44, 30, ActivityWidth - 88, 42), 20, shine);
    movie.placeObject(movie.defineShape(band), 1);

    // Text as outlines: sharp when the player fills the screen, and a few kilobytes per movie.
    movie.placeObject(
        movie.defineShape(swf::textShape(row.activity.descricao, QRectF(50, 37, ActivityWidth - 100, 84),
                                         Qt::white, row.colour.darker(200), 3)),
        2);
    movie.placeObject(movie.defineShape(swf::textShape(
                          row.heading, QRectF((ActivityWidth - 420) / 2.0, 146, 420, 32), row.colour.darker(170))),
                      3);
}

// Builds a loop of 36 frames in which a star turns and five balls bounce. The shapes are defined
// once, placed in the first frame and only moved afterwards, since a SWF frame records changes to
// the display list and an object stays at its depth until it is removed.
QByteArray lessonMovie(const Row& row) {
    constexpr int Frames = 36;
    Writer movie(ActivityWidth, ActivityHeight, 12);
    placeBackdrop(movie, row);

    const std::array<QColor, 5> palette = {QColor(0xff, 0x6b, 0x6b), QColor(0xff, 0xd9, 0x3d),
                                           QColor(0x6b, 0xcb, 0x77), QColor(0x4d, 0x96, 0xff),
                                           QColor(0xc7, 0x7d, 0xff)};
    QList<quint16> balls;
    for (const QColor& colour : palette) {
        Shape ball;
        const int fill = ball.addSolidFill(colour);
        const int line = ball.addLineStyle(3, colour.darker(140));
        ball.addEllipse(QRectF(-36, -36, 72, 72), fill, line);
        const int shine = ball.addSolidFill(QColor(255, 255, 255, 110));
        ball.addEllipse(QRectF(-22, -26, 24, 16), shine);
        balls.append(movie.defineShape(ball));
    }
    Shape starShape;
    starShape.addPath(starPath(90, 40), starShape.addSolidFill(QColor(0xff, 0xd2, 0x3f)),
                      starShape.addLineStyle(4, QColor(0xe0, 0x9b, 0x00)));
    const quint16 star = movie.defineShape(starShape);

    if (row.narrated) {
        // A tune of a few seconds stands in for the narrator's voice.
        movie.startSound(movie.defineSound(
            swf::melodySamples({392.0, 440.0, 493.88, 523.25, 587.33, 523.25, 493.88, 440.0, 392.0}, 300),
            swf::SampleRate));
    }
    for (int frame = 0; frame < Frames; ++frame) {
        // One full turn over the loop: frame 36 would equal frame 0, so the return to the start
        // does not show. The star's 10 degrees a frame add up to 360 for the same reason, and
        // would have to change together with Frames.
        const qreal phase = 2 * M_PI * frame / Frames;
        QTransform starAt;
        // The calls act on the star in reverse order: it is scaled and turned about its own
        // centre, then moved to its place. Calling translate after rotate would swing the star
        // around the corner of the stage.
        starAt.translate(ActivityWidth / 2.0, 330);
        starAt.rotate(frame * 10.0);
        const qreal pulse = 1 + 0.08 * std::sin(phase * 2);
        starAt.scale(pulse, pulse);
        if (frame == 0)
            movie.placeObject(star, 10, starAt);
        else
            movie.moveObject(10, starAt);
        for (int i = 0; i < int(balls.size()); ++i) {
            const qreal x = 120 + i * 140;
            // The absolute value turns the sine into bounces: y runs between 530 and 440, twice
            // per loop, with each ball 0.6 radians ahead of its left neighbour.
            const qreal y = 530 - 90 * std::abs(std::sin(phase + i * 0.6));
            const QTransform at = QTransform::fromTranslate(x, y);
            if (frame == 0)
                movie.placeObject(balls[i], 20 + i, at);
            else
                movie.moveObject(20 + i, at);
        }
        // Frames are counted from 0, so the gotoFrame(1) at the end of the loop skips the frame
        // that holds this command; the play after it keeps the movie running.
        if (frame == 0 && !row.frameCommand.isEmpty())
            movie.doAction(Actions().fsCommand(row.frameCommand, QString()));
        // The command goes once: the loop restarts at the second frame.
        if (frame == Frames - 1 && !row.frameCommand.isEmpty())
            movie.doAction(Actions().gotoFrame(1).play());
        movie.showFrame();
    }
    return movie.finish();
}

// One file of an activity that consists of several. writeCollection writes the one with the empty
// relativePath under the row's own diskPath and the others below the same folder.
struct PartFile {
    QString relativePath; // from the main movie's folder; empty for the main movie
    QByteArray bytes;
};

// A lesson in three movies. Each part replaces the one before it: the main movie and the second
// part name the next one as their author wrote it, relative to the main movie's folder, with
// Windows separators and not in the letter case of the files.
QList<PartFile> partFiles(const Row& row) {
    const QString title = row.activity.descricao;
    // Part 2 lies in Partes but still names PARTES\parte3.swf, not parte3.swf: the path counts
    // from the main movie's folder, not from its own. The colour gets darker from part to part,
    // which tells them apart on screen.
    return {
        {QString(), swf::partMovie(title + QStringLiteral("\nParte 1: as moedas"), row.colour,
                                   QStringLiteral("partes\\PARTE2.SWF"), 0, ActivityWidth, ActivityHeight)},
        {QStringLiteral("Partes/Parte2.swf"),
         swf::partMovie(title + QStringLiteral("\nParte 2: as cédulas"), row.colour.darker(125),
                        QStringLiteral("PARTES\\parte3.swf"), 0, ActivityWidth, ActivityHeight)},
        {QStringLiteral("Partes/Parte3.swf"),
         swf::partMovie(title + QStringLiteral("\nParte 3: vamos às compras!"), row.colour.darker(150), QString(),
                        0, ActivityWidth, ActivityHeight)},
    };
}

// The program part of the sample's projector: made-up bytes that start as a Windows program does,
// and nothing that runs. A real projector has the stand-alone player there.
QByteArray stubProgram() {
    QByteArray program("MZ");
    program += "lancador: the sample collection's stand-in for a projector's program part; the launcher "
               "plays the movie after it and never runs these bytes.\n";
    constexpr int Size = 4096;
    // Pads with a repeating run of printable characters, codes 32 to 121, up to exactly 4096
    // bytes, so the movie in the projector starts at that offset. A text longer than Size would
    // get no padding and shift the start.
    for (int i = 0; program.size() < Size; ++i)
        program.append(char(0x20 + (i * 7) % 90));
    return program;
}

// A lesson in two movies whose first one lies inside a projector: the program, the movie, and the
// footer that says how long the movie is. The movie loads its second part as its author wrote it,
// relative to the projector's folder, with a Windows separator and in another letter case.
QList<PartFile> projectorFiles(const Row& row) {
    const QString title = row.activity.descricao;
    const QByteArray movie = swf::partMovie(title + QStringLiteral("\nParte 1: as letras"), row.colour,
                                            QStringLiteral("telas\\TELA2.SWF"), 0, ActivityWidth, ActivityHeight);
    // The order is fixed: the footer comes last and gives the size of the movie right before it,
    // without the program, since a reader counts back from the end of the file. A movie of 5000
    // bytes would fill offsets 4096 to 9095, with the footer from 9096.
    return {
        {QString(), stubProgram() + movie + lancador::swf::projectorFooter(quint32(movie.size()))},
        {QStringLiteral("Telas/Tela2.swf"),
         swf::partMovie(title + QStringLiteral("\nParte 2: Enter, Espaço e as setas"), row.colour.darker(125),
                        QString(), 0, ActivityWidth, ActivityHeight)},
    };
}

// A question with three answer buttons; the right one leads to "Muito bem!", the others to
// "Tente de novo"; both come back to the question.
QByteArray quizMovie(const Row& row, int seed) {
    Writer movie(ActivityWidth, ActivityHeight, 12);
    placeBackdrop(movie, row);
    // Frame numbers as gotoFrame takes them, counted from 0. They have to agree with the order in
    // which the frames are built below, which the assertions check in debug builds.
    constexpr int QuestionFrame = 0;
    constexpr int RightFrame = 1;
    constexpr int WrongFrame = 2;

    const quint16 question = movie.defineShape(
        swf::textShape(row.question.text, QRectF(60, 200, ActivityWidth - 120, 90), QColor(0x33, 0x33, 0x55)));

    // The right answer takes a different place from quiz to quiz.
    QStringList answers = row.question.answers;
    const int rightPlace = seed % 3;
    // Shifts the right answer from the front to its place and keeps the wrong ones in order. Seed
    // 7 gives place 1: right, wrong A, wrong B becomes wrong A, right, wrong B. The buttons below
    // compare places, not texts, so they have to use the same rightPlace.
    answers.move(0, rightPlace);
    const std::array<QColor, 3> colours = {QColor(0x4d, 0x96, 0xff), QColor(0xff, 0x8c, 0x42),
                                           QColor(0x9b, 0x5d, 0xe5)};
    QList<quint16> buttons;
    for (int i = 0; i < 3; ++i) {
        ButtonAction click;
        // Fires when the mouse is released over the button, so a press that is dragged away does
        // not answer.
        click.conditions = swf::OverDownToOverUp;
        click.actions.gotoFrame(i == rightPlace ? RightFrame : WrongFrame);
        buttons.append(swf::defineLabelButton(movie, answers[i], QSizeF(200, 90), colours[i], {click}, true));
    }

    // Depth 4 holds the question and 5 to 7 the buttons. These stand at x 70, 300 and 530; with a
    // width of 200 the last ends at 730, leaving 70 on either side.
    movie.placeObject(question, 4);
    for (int i = 0; i < 3; ++i)
        movie.placeObject(buttons[i], 5 + i, QTransform::fromTranslate(70 + i * 230, 360));
    // Without the stop the movie would run on into the answer frames. Those stop as well, so after
    // a jump the movie waits for the next click.
    movie.doAction(Actions().stop());
    movie.showFrame();
    Q_ASSERT(movie.frameCount() == QuestionFrame + 1);

    ButtonAction back;
    back.conditions = swf::OverDownToOverUp;
    back.actions.gotoFrame(QuestionFrame);
    const QRectF feedbackBox((ActivityWidth - 560) / 2.0, 200, 560, 110);

    const quint16 rightText = movie.defineShape(swf::textShape(
        QStringLiteral("Muito bem!"), feedbackBox, QColor(0x2e, 0xb8, 0x4b), QColor(0x1b, 0x6e, 0x2d), 3));
    Shape starShape;
    starShape.addPath(starPath(70, 30), starShape.addSolidFill(QColor(0xff, 0xd2, 0x3f)),
                      starShape.addLineStyle(4, QColor(0xe0, 0x9b, 0x00)));
    const quint16 star = movie.defineShape(starShape);
    const quint16 again = swf::defineLabelButton(movie, QStringLiteral("De novo"), QSizeF(220, 70),
                                                 QColor(0x2e, 0xa0, 0x4a), {back}, true);
    // A frame inherits what the one before it showed, so the question and its buttons have to go
    // before the feedback is placed.
    for (int depth = 4; depth <= 7; ++depth)
        movie.removeObject(depth);
    movie.placeObject(rightText, 8);
    movie.placeObject(star, 9, QTransform::fromTranslate(ActivityWidth / 2.0, 400));
    movie.placeObject(again, 10, QTransform::fromTranslate((ActivityWidth - 220) / 2.0, 500));
    movie.doAction(Actions().stop());
    movie.showFrame();
    Q_ASSERT(movie.frameCount() == RightFrame + 1);

    const quint16 wrongText = movie.defineShape(swf::textShape(
        QStringLiteral("Tente de novo"), feedbackBox, QColor(0xe0, 0x5a, 0x2b), QColor(0x8a, 0x32, 0x12), 3));
    Shape thinking;
    const int bubble = thinking.addSolidFill(Qt::white);
    const int outline = thinking.addLineStyle(4, QColor(0xe0, 0x5a, 0x2b));
    thinking.addEllipse(QRectF(-60, -45, 120, 90), bubble, outline);
    thinking.addEllipse(QRectF(50, 40, 26, 20), bubble, outline);
    thinking.addEllipse(QRectF(80, 66, 14, 11), bubble, outline);
    const quint16 thought = movie.defineShape(thinking);
    const quint16 retry = swf::defineLabelButton(movie, QStringLiteral("Voltar"), QSizeF(220, 70),
                                                 QColor(0xe0, 0x5a, 0x2b), {back}, true);
    // This frame follows the right-answer frame in the file, so that one's text, star and button
    // have to be cleared here, although the player arrives by a jump from the question. The same
    // depths are then used again.
    for (int depth = 8; depth <= 10; ++depth)
        movie.removeObject(depth);
    movie.placeObject(wrongText, 8);
    movie.placeObject(thought, 9, QTransform::fromTranslate(ActivityWidth / 2.0, 395));
    movie.placeObject(retry, 10, QTransform::fromTranslate((ActivityWidth - 220) / 2.0, 500));
    movie.doAction(Actions().stop());
    movie.showFrame();
    Q_ASSERT(movie.frameCount() == WrongFrame + 1);
    return movie.finish();
}

// Letters without their accents: xmessage's fonts show plain ASCII reliably in any locale.
QString withoutAccents(const QString& text) {
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        // The decomposed form has the base letter below 0x80 and the accent above it, so ç becomes
        // c. A character with no plain ASCII base is dropped, not replaced.
        if (c.unicode() < 0x80)
            plain += c;
    }
    return plain;
}

// Makes a shell script that shows the title in a window, or prints it where xmessage is not
// installed. The exec puts the window in place of the shell, so the process that was started ends
// when the window closes.
QByteArray programScript(const Row& row) {
    const QString title = withoutAccents(row.activity.descricao);
    // The single arg call fills both %1 markers; the %s for printf is no marker of QString and
    // stays. The title stands between single quotes in the shell, so it must not contain one.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "# Program activity of the sample collection: opens a small window.\n"
                                          "message='%1\n\nUm programa de exemplo: feche a janela para voltar.'\n"
                                          "if command -v xmessage >/dev/null 2>&1; then\n"
                                          "    exec xmessage -center -title '%1' -buttons Fechar:0 \"$message\"\n"
                                          "fi\n"
                                          "printf '%s\\n' \"$message\"\n")
                               .arg(title);
    return script.toUtf8();
}

// The year tiles' and the logo's colours: bright and friendly, one per year.
const std::array<QColor, 5> YearColours = {QColor(0xff, 0x5e, 0x7e), QColor(0xff, 0x9f, 0x1c),
                                           QColor(0x2e, 0xc4, 0xb6), QColor(0x3a, 0x86, 0xff),
                                           QColor(0x83, 0x38, 0xec)};

// Five dots in the year colours ride a wave above the word, at depths 1 to 5 with the word at 10.
// Each keeps to its own band of the 69 high picture: the dots reach from y 5 to 29, the word
// starts at 34.
QByteArray logoMovie() {
    constexpr int Width = 121;
    constexpr int Height = 69;
    constexpr int Frames = 24;
    Writer movie(Width, Height, 12);
    movie.setBackgroundColor(Qt::white);
    QList<quint16> dots;
    for (const QColor& colour : YearColours) {
        Shape dot;
        dot.addEllipse(QRectF(-8, -8, 16, 16), dot.addSolidFill(colour));
        dots.append(movie.defineShape(dot));
    }
    const QSize textSize(Width - 8, 30);
    const quint16 text = movie.defineImage(
        swf::textImage(QStringLiteral("Aprender"), textSize * 2, QColor(0x3a, 0x3a, 0x6e), Qt::white, 3), {}, 2);
    movie.placeObject(text, 10, QTransform::fromTranslate(4, 34));
    for (int frame = 0; frame < Frames; ++frame) {
        for (int i = 0; i < int(dots.size()); ++i) {
            // The sine completes one period in the 24 frames, so the loop closes without a jump;
            // the shift of 0.9 per dot makes the wave travel along the row.
            const qreal wave = std::sin(2 * M_PI * frame / Frames + i * 0.9);
            const QTransform at = QTransform::fromTranslate(18 + i * 21, 17 + 4 * wave);
            if (frame == 0)
                movie.placeObject(dots[i], 1 + i, at);
            else
                movie.moveObject(1 + i, at);
        }
        movie.showFrame();
    }
    return movie.finish();
}

struct InterfaceMovie {
    QString name;
    QByteArray bytes;
};

QList<InterfaceMovie> interfaceMovieFiles() {
    QList<InterfaceMovie> files;
    files.append({collection::logoMovie(), logoMovie()});
    // The index pairs a year with its colour, so YearColours needs at least as many entries as
    // years(); the access below does not check.
    for (std::size_t i = 0; i < collection::years().size(); ++i) {
        const collection::Year& year = collection::years()[i];
        files.append({year.tileMovie, swf::tileMovie(year.title, YearColours[i], 161, 135)});
    }
    // Each tile in the colour of the first subject it lists; a long caption breaks after its "/".
    for (const collection::Discipline& tile : collection::disciplines()) {
        QString label = tile.caption;
        label.replace(u'/', QStringLiteral("/\n"));
        files.append({tile.tileMovie, swf::tileMovie(label, tileColour(tile.tileMovie), 156, 116)});
    }
    // The buttons click when pressed.
    files.append({collection::okMovie(), swf::soundButtonMovie(QStringLiteral("OK"), QStringLiteral("OK"),
                                                               QString(), 48, 23, QColor(0x2e, 0xa0, 0x4a))});
    files.append({collection::exitMovie(), swf::soundButtonMovie(QStringLiteral("Sair"), QStringLiteral("Sair"),
                                                                 QString(), 48, 23, QColor(0xe6, 0x39, 0x46))});
    files.append(
        {collection::backMovie(), swf::soundButtonMovie(QStringLiteral("Voltar"), QStringLiteral("Voltar"),
                                                        QString(), 48, 23, QColor(0xf7, 0x7f, 0x00))});
    files.append({collection::waitingMovie(),
                  swf::animationMovie(400, 300, QColor(0x3a, 0x86, 0xff), QStringLiteral("Aguarde..."))});
    return files;
}

// ---- catalogue ----

// Windows-1252 for the characters 0x80 to 0x9F; the others below 0x100 are Latin-1.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

// Gives one byte per UTF-16 unit, so the reserved size is exact. A character outside the basic
// plane is two units and comes out as two question marks.
QByteArray toWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xa0 && u <= 0xff)) {
            bytes.append(char(u));
            continue;
        }
        // The position in the table is the byte's distance from 0x80: the em dash, U+2014, stands
        // at index 23 and becomes 0x97. What the table lacks is written as a question mark instead
        // of failing.
        const auto it = std::find(Windows1252High.begin(), Windows1252High.end(), u);
        bytes.append(it != Windows1252High.end() ? char(0x80 + (it - Windows1252High.begin())) : '?');
    }
    return bytes;
}

QString xmlAttribute(const QString& value) {
    QString escaped = value;
    // The ampersand has to be first. Later, it would hit the ampersands that the other
    // replacements insert, and a less-than sign would end up as &amp;lt; in the file.
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return escaped;
}

// Turns a failed write into the message for the user, with the path in the platform's form. error
// may be null, and is left alone when the write succeeds.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    if (swf::writeFile(path, bytes))
        return true;
    if (error)
        *error = QStringLiteral("não foi possível escrever %1").arg(QDir::toNativeSeparators(path));
    return false;
}

} // namespace

// Looks among the year tiles first and then among the discipline tiles, comparing the file name
// exactly, case included. interfaceMovieFiles takes the colours of the discipline tiles from here.
QColor tileColour(const QString& tileMovie) {
    const auto& years = collection::years();
    for (std::size_t i = 0; i < years.size(); ++i)
        if (years[i].tileMovie == tileMovie)
            return YearColours.at(i);
    const QList<Discipline> subjects = disciplines();
    for (const collection::Discipline& tile : collection::disciplines()) {
        if (tile.tileMovie != tileMovie)
            continue;
        // A tile may gather several catalogue values; the first one decides the colour and has to
        // be spelt as in disciplines(). The list must not be empty, as first() requires an
        // element.
        for (const Discipline& subject : subjects)
            if (tile.catalogueValues.first() == QStringView(subject.name))
                return subject.colour;
    }
    // An invalid QColor tells the caller that the name is no known tile or that its first value
    // has no subject here.
    return {};
}

// Builds the rows afresh at each call and keeps their catalogue part. The row whose file is left
// out is in the list too, with missing set.
QList<Activity> activities() {
    QList<Activity> list;
    for (const Row& row : buildRows())
        list.append(row.activity);
    return list;
}

// Writes the field descriptions first, then one ROW per activity with its values as attributes;
// without rows the ROWDATA element is empty. The text is assembled in Unicode and converted at the
// very end, so the returned bytes have to be read as Windows-1252.
QByteArray catalogueXml(const QList<Activity>& rows) {
    struct Field {
        const char* name;
        const char* type;
        int width; // 0: no width (numbers)
    };
    // The first eight entries have to stand in the order of the values list below, which is
    // matched by index. The ninth, cod_disp, serves the metadata alone, as its value is written
    // after the loop. The widths are declared but not enforced: a longer text is written whole.
    static constexpr std::array<Field, 9> Fields = {{{"serie", "string", 2},
                                                     {"disciplina", "string", 20},
                                                     {"tipo", "string", 10},
                                                     {"cod_web", "string", 10},
                                                     {"descricao", "string", 60},
                                                     {"categoria", "string", 30},
                                                     {"caminho", "string", 120},
                                                     {"executavel", "string", 1},
                                                     {"cod_disp", "i4", 0}}};
    QString xml = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
                                 "<METADATA><FIELDS>");
    for (const Field& field : Fields) {
        xml += QStringLiteral("<FIELD attrname=\"%1\" fieldtype=\"%2\"")
                   .arg(QLatin1String(field.name), QLatin1String(field.type));
        if (field.width > 0)
            xml += QStringLiteral(" WIDTH=\"%1\"").arg(field.width);
        xml += QStringLiteral("/>");
    }
    xml += QStringLiteral("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    for (const Activity& row : rows) {
        const QStringList values = {row.serie,     row.disciplina, row.tipo,    row.codWeb,
                                    row.descricao, row.categoria,  row.caminho, row.executavel};
        xml += QStringLiteral("<ROW");
        for (int i = 0; i < int(values.size()); ++i) {
            xml += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(Fields[i].name), xmlAttribute(values[i]));
        }
        xml += QStringLiteral(" cod_disp=\"%1\"/>").arg(row.codDisp);
    }
    xml += QStringLiteral("</ROWDATA></DATAPACKET>");
    return toWindows1252(xml);
}

// Returns false at the first failure, with a message in error unless that is null. Files written
// until then stay on disk, and another run writes them again.
bool writeCollection(const QString& root, QString* error) {
    const QDir dir(root);
    if (!QDir().mkpath(dir.absolutePath())) {
        if (error)
            *error = QStringLiteral("não foi possível criar %1").arg(QDir::toNativeSeparators(root));
        return false;
    }
    for (const InterfaceMovie& movie : interfaceMovieFiles()) {
        if (!writeBytes(dir.filePath(collection::configFolder() + u'/' + movie.name), movie.bytes, error))
            return false;
    }
    const QList<Row> rows = buildRows();
    QList<Activity> catalogue;
    for (const Row& row : rows)
        catalogue.append(row.activity);
    if (!writeBytes(dir.filePath(collection::configFolder() + u'/' + collection::catalogueFile()),
                    catalogueXml(catalogue), error))
        return false;

    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& row = rows[i];
        const QString path = dir.filePath(row.activity.diskPath);
        if (row.activity.missing) {
            // The row stays without its file even when a file of that name was put there.
            if (QFileInfo::exists(path) && !QFile::remove(path)) {
                if (error)
                    *error = QStringLiteral("não foi possível apagar %1").arg(QDir::toNativeSeparators(path));
                return false;
            }
            continue;
        }
        // There is no default: a new Content value needs a case here, or its rows get into the
        // catalogue without a file. The quiz case passes the row's index as the seed, so a quiz
        // keeps its button order from run to run.
        switch (row.content) {
        case Content::Lesson:
            if (!writeBytes(path, lessonMovie(row), error))
                return false;
            break;
        case Content::Quiz:
            if (!writeBytes(path, quizMovie(row, i), error))
                return false;
            break;
        case Content::Parts:
        case Content::Projector:
            for (const PartFile& part : row.content == Content::Parts ? partFiles(row) : projectorFiles(row)) {
                // Counted from the folder of the main file, so Partes/Parte2.swf of the year 3
                // lesson lands in Atividades/MAT/3ano/Partes. For the empty name this would be the
                // folder itself, hence the choice in the next line.
                const QString partPath = QFileInfo(path).dir().filePath(part.relativePath);
                if (!writeBytes(part.relativePath.isEmpty() ? path : partPath, part.bytes, error))
                    return false;
            }
            break;
        case Content::TypedAnswer:
            if (!writeBytes(path,
                            swf::typedAnswerMovie(row.question.text, row.question.answers.first(),
                                                  QStringLiteral("Arial"), ActivityWidth, ActivityHeight),
                            error))
                return false;
            break;
        case Content::Program:
            if (!writeBytes(path, programScript(row), error))
                return false;
            // Starting the script needs the execute permission, which a newly written file
            // normally lacks. The set amounts to mode 755: the owner keeps write access, so a
            // later run can overwrite the script.
            if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther)) {
                if (error)
                    *error = QStringLiteral("não foi possível tornar %1 executável")
                                 .arg(QDir::toNativeSeparators(path));
                return false;
            }
            break;
        }
    }
    return true;
}

} // namespace sample
