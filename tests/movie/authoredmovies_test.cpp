// Movies that do what authored activities do, on the real engine: sound from the first frame,
// parts loaded from the movie's own folder, typed answers with dead keys, text in the computer's
// fonts. What is checked is what reaches the user: the page's audio, the screen, the movie's own
// script.
#include "movie/movieengine.h"
#include "movie/rufflestage.h"
#include "movie/shockwaveflash.h"
#include "support/audiorecorder.h"
#include "support/eventually.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "support/screen.h"
#include "swfwriter/samplemovies.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using lancador::MovieEngine;
using lancador::RuffleStage;

namespace {

constexpr int Timeout = 30000;

// A collection folder above which lies a file that no movie may reach.
class Collection {
public:
    Collection() {
        const QString top = m_dir.path();
        m_root = top + QStringLiteral("/colecao");
        swf::writeFile(top + QStringLiteral("/fora.swf"),
                       swf::firstFrameCommandMovie(QStringLiteral("filho"), QStringLiteral("fora"), 100, 100));
        const QString lesson = m_root + QStringLiteral("/Atividades/Licao");
        swf::writeFile(lesson + QStringLiteral("/Fases/Filho.swf"),
                       swf::firstFrameCommandMovie(QStringLiteral("filho"), QStringLiteral("fases"), 100, 100));
        swf::writeFile(m_root + QStringLiteral("/Atividades/Comum/Outro.swf"),
                       swf::firstFrameCommandMovie(QStringLiteral("filho"), QStringLiteral("comum"), 100, 100));
        swf::writeFile(lesson + QStringLiteral("/narrada.swf"),
                       swf::narratedMovie(200, 150, QColor(0x2a, 0x7a, 0xc0), QStringLiteral("Ouça")));
        swf::writeFile(
            lesson + QStringLiteral("/botao.swf"),
            swf::buttonMovie(QStringLiteral("OK"), QStringLiteral("OK"), QString(), 200, 100, buttonColour()));
        swf::writeFile(lesson + QStringLiteral("/bolhas.swf"),
                       swf::tileMovie(QStringLiteral("Bolhas"), QColor(0x3a, 0x86, 0xff), 200, 100));
        swf::writeFile(lesson + QStringLiteral("/quiz.swf"),
                       swf::typedAnswerMovie(QStringLiteral("Escreva: ação"), QStringLiteral("ação"),
                                             QStringLiteral("Arial"), 400, 300));
    }

    QString root() const { return m_root; }
    static QColor buttonColour() { return QColor(0x2e, 0xa0, 0x4a); }
    QString lesson() const { return m_root + QStringLiteral("/Atividades/Licao/"); }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

Collection& collection() {
    static Collection instance;
    return instance;
}

class AuthoredMovieTest : public testing::Test {
protected:
    void SetUp() override {
        MovieEngine::setKind(MovieEngine::Kind::Ruffle);
        MovieEngine::setCollectionRoot(collection().root());
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(40, 40, 640, 480);
    }

    void TearDown() override { m_window.reset(); }

    TShockwaveFlash* addControl(const QRect& rect) {
        auto* control = new TShockwaveFlash(m_window.get());
        control->setGeometry(rect);
        return control;
    }

    void showWindow() {
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    RuffleStage* stage() const { return movietest::stageOf(m_window.get()); }

    // Shows the fixture's window with a small movie, so that the engine is up and pages made from
    // here on come from the same profile.
    void bringEngineUp() {
        auto* first = addControl(QRect(20, 20, 100, 100));
        showWindow();
        first->setMovie(collection().lesson() + QStringLiteral("Fases/Filho.swf"));
        ASSERT_EVENTUALLY(stage() && stage()->isReady(), Timeout);
    }

    QVariant evaluate(QWebEnginePage* page, const QString& script) {
        QVariant result;
        bool answered = false;
        page->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, Timeout));
        return result;
    }

    // The screen rectangle of a part of the control given in its own pixels.
    QRect onScreen(TShockwaveFlash* control, const QRect& part) const {
        return QRect(control->mapToGlobal(part.topLeft()), part.size());
    }

    bool clickOnScreen(TShockwaveFlash* control, QPoint at) {
        const QPoint global = control->mapToGlobal(at);
        return screentest::xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    std::unique_ptr<QWidget> m_window;
};

// The page's audio runs from the first frame, with no click anywhere: the movie's narration is
// heard as soon as it shows.
TEST_F(AuthoredMovieTest, SoundPlaysFromTheFirstFrameWithoutAClick) {
    // A first window brings the engine up; the recorder goes into every page made after it.
    ASSERT_NO_FATAL_FAILURE(bringEngineUp());
    const lancador::testing::AudioRecorder recorder(stage()->page()->profile());

    QWidget player;
    player.setGeometry(300, 100, 400, 300);
    auto* control = new TShockwaveFlash(&player);
    control->setGeometry(0, 0, 400, 300);
    player.show();
    control->setMovie(collection().lesson() + QStringLiteral("narrada.swf"));
    ASSERT_TRUE(movietest::movieOnScreen(control));

    QWebEnginePage* page = movietest::stageOf(&player)->page();
    const QString states = recorder.statesScript();
    ASSERT_EVENTUALLY(evaluate(page, states).toString() == QStringLiteral("running"), Timeout);
    // Running means the sound moves on: the context's clock advances.
    const QString clock = recorder.clockScript();
    const double before = evaluate(page, clock).toDouble();
    QTest::qWait(600);
    EXPECT_GT(evaluate(page, clock).toDouble(), before + 0.2);
}

// Movies that can make no sound leave the page's audio output stopped, however they move; a movie
// with sound on the same page is heard from its first frame, through the page's one output, and
// once it goes the output stops again.
TEST_F(AuthoredMovieTest, APageIsHeardOnlyWhileOneOfItsMoviesCanSound) {
    ASSERT_NO_FATAL_FAILURE(bringEngineUp());
    const lancador::testing::AudioRecorder recorder(stage()->page()->profile());
    const QString states = recorder.openStatesScript();
    const QString clock = recorder.newestClockScript();

    QWidget window;
    window.setGeometry(300, 100, 460, 200);
    auto* tile = new TShockwaveFlash(&window);
    tile->setGeometry(0, 0, 200, 100);
    window.show();
    tile->setMovie(collection().lesson() + QStringLiteral("bolhas.swf"));
    ASSERT_TRUE(movietest::movieOnScreen(tile));
    QWebEnginePage* page = movietest::stageOf(&window)->page();
    ASSERT_EVENTUALLY_EQ(evaluate(page, states).toString(), u"suspended"_s, Timeout);
    const double silentFrom = evaluate(page, clock).toDouble();
    QTest::qWait(800);
    EXPECT_EQ(evaluate(page, states).toString(), u"suspended"_s);
    EXPECT_EQ(evaluate(page, clock).toDouble(), silentFrom);
    EXPECT_EQ(movietest::playerState(tile).value(u"playing"_s).toBool(), true);

    auto* voice = new TShockwaveFlash(&window);
    voice->setGeometry(220, 0, 200, 150);
    voice->show();
    voice->setMovie(collection().lesson() + QStringLiteral("narrada.swf"));
    ASSERT_TRUE(movietest::movieOnScreen(voice));
    ASSERT_EVENTUALLY_EQ(evaluate(page, states).toString(), u"running"_s, Timeout);
    const double heardFrom = evaluate(page, clock).toDouble();
    QTest::qWait(600);
    EXPECT_GT(evaluate(page, clock).toDouble(), heardFrom + 0.2);

    delete voice;
    ASSERT_EVENTUALLY_EQ(evaluate(page, states).toString(), u"suspended"_s, Timeout);
}

// The browser opens only so many audio outputs for the whole program (16): a page holds one however
// many of its movies sound, and through it each of them is heard; a hidden movie's sound stops
// while the others play on.
TEST_F(AuthoredMovieTest, APageHoldsOneAudioOutputForAllItsMovies) {
    ASSERT_NO_FATAL_FAILURE(bringEngineUp());
    const lancador::testing::AudioRecorder recorder(stage()->page()->profile());

    QWidget window;
    window.setGeometry(100, 100, 800, 300);
    std::vector<TShockwaveFlash*> voices;
    for (int i = 0; i < 20; ++i) {
        auto* control = new TShockwaveFlash(&window);
        control->setGeometry((i % 10) * 80, (i / 10) * 150, 80, 60);
        voices.push_back(control);
    }
    window.show();
    for (TShockwaveFlash* control : voices)
        control->setMovie(collection().lesson() + QStringLiteral("narrada.swf"));
    for (TShockwaveFlash* control : voices)
        ASSERT_TRUE(movietest::movieOnScreen(control));
    QWebEnginePage* page = movietest::stageOf(&window)->page();
    ASSERT_EVENTUALLY_EQ(evaluate(page, recorder.openStatesScript()).toString(), u"running"_s, Timeout);
    const double before = evaluate(page, recorder.newestClockScript()).toDouble();
    QTest::qWait(600);
    EXPECT_GT(evaluate(page, recorder.newestClockScript()).toDouble(), before + 0.2);
    // Each movie's sound reaches the output, and a movie that is hidden stops its own only.
    const QString inputs = recorder.openInputsScript();
    EXPECT_EQ(evaluate(page, inputs).toString(), u"20"_s);
    voices.front()->hide();
    ASSERT_EVENTUALLY_EQ(evaluate(page, inputs).toString(), u"19"_s, Timeout);
    EXPECT_EQ(evaluate(page, recorder.openStatesScript()).toString(), u"running"_s);
    voices.front()->show();
    ASSERT_EVENTUALLY_EQ(evaluate(page, inputs).toString(), u"20"_s, Timeout);
}

// A movie loads its parts by the paths its author wrote, relative to its own folder; a part that
// is missing or outside the collection fails that load only, and the movie plays on.
TEST_F(AuthoredMovieTest, MoviesLoadTheirPartsFromTheirOwnFolder) {
    struct Case {
        const char* name;
        QString part;
        QString arrives; // the part's FSCommand arguments; empty when nothing may come
    };
    const std::vector<Case> cases = {
        {"forward slashes", QStringLiteral("Fases/Filho.swf"), QStringLiteral("fases")},
        {"backslashes in another letter case", QStringLiteral("FASES\\filho.SWF"), QStringLiteral("fases")},
        {"up a folder, still inside", QStringLiteral("..\\comum/outro.swf?x=1"), QStringLiteral("comum")},
        {"missing", QStringLiteral("Fases\\nada.swf"), QString()},
        {"outside the collection", QStringLiteral("../../../fora.swf"), QString()},
    };
    auto* control = addControl(QRect(20, 20, 200, 150));
    showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = QStringLiteral("pai-%1.swf").arg(&c - cases.data());
        ASSERT_TRUE(swf::writeFile(collection().lesson() + parent, swf::loaderMovie(c.part, 200, 150)));
        QSignalSpy commands(control, &TShockwaveFlash::OnFSCommand);
        control->setMovie(collection().lesson() + parent);
        // The movie this one replaces may play on for a while: only this parent's commands, and
        // what came after its first one, count.
        const auto isParent = [&](const QList<QVariant>& args) {
            return args.at(1).toString() == QStringLiteral("pai") && args.at(2).toString() == c.part;
        };
        const auto isParentLooping = [&](const QList<QVariant>& args) {
            return args.at(1).toString() == QStringLiteral("volta") && args.at(2).toString() == c.part;
        };
        const auto childAfterParent = [&] {
            const auto first = std::find_if(commands.begin(), commands.end(), isParent);
            return std::find_if(first, commands.end(), [](const QList<QVariant>& args) {
                return args.at(1).toString() == QStringLiteral("filho");
            });
        };
        if (c.arrives.isEmpty()) {
            // The parent plays on: its last frame's command comes once a second, again and again.
            ASSERT_EVENTUALLY(std::count_if(commands.begin(), commands.end(), isParent) == 1 &&
                                  std::count_if(commands.begin(), commands.end(), isParentLooping) >= 2,
                              Timeout);
            EXPECT_EQ(childAfterParent(), commands.end());
            EXPECT_FALSE(control->Movie().isEmpty());
        } else {
            ASSERT_EVENTUALLY(childAfterParent() != commands.end(), Timeout);
            EXPECT_EQ(childAfterParent()->at(2).toString(), c.arrives);
            // The part shows over its parent: its blue box is on the screen.
            const QRect box = onScreen(control, QRect(25, 25, 50, 50));
            ASSERT_EVENTUALLY(
                screentest::pixelsNear(screentest::grabScreen(), box, QColor(0x1e, 0x9e, 0xd8)) > 1000, Timeout);
        }
    }
}

// An input field takes what a child types on a Brazilian keyboard, dead keys included, with
// Backspace and Enter; the movie's own script reads the text and shows right or wrong. The keys
// come as the keyboard layout gives them to the program: a dead key, then its letter.
TEST_F(AuthoredMovieTest, TypedAnswersReachTheMovieWithDeadKeys) {
    auto* control = addControl(QRect(20, 20, 400, 300));
    QSignalSpy commands(control, &TShockwaveFlash::OnFSCommand);
    showWindow();
    control->setMovie(collection().lesson() + QStringLiteral("quiz.swf"));
    ASSERT_TRUE(movietest::movieOnScreen(control));
    // The child clicks into the field once it is there to click: the keys go to its movie from
    // then on.
    QTest::qWait(1000);
    ASSERT_TRUE(clickOnScreen(control, QPoint(200, 300 * 34 / 100 + 12)));
    ASSERT_EVENTUALLY(QApplication::focusWidget() && stage()->view()->isAncestorOf(QApplication::focusWidget()),
                      Timeout);

    // Each key as the Brazilian layout gives it to the program: Qt's key and the text it types
    // (none for a dead key). They come through the window system's queue, as typed keys do.
    struct Key {
        Qt::Key key;
        QString text;
    };
    const Key a{Qt::Key_A, u"a"_s}, c{Qt::Key_C, u"c"_s}, e{Qt::Key_E, u"e"_s}, o{Qt::Key_O, u"o"_s};
    const Key v{Qt::Key_V, u"v"_s}, x{Qt::Key_X, u"x"_s}, cedilla{Qt::Key_Ccedilla, u"ç"_s};
    const Key backspace{Qt::Key_Backspace, QString()}, enter{Qt::Key_Return, u"\r"_s};
    const Key tilde{Qt::Key_Dead_Tilde, QString()}, circumflex{Qt::Key_Dead_Circumflex, QString()};
    const Key acute{Qt::Key_Dead_Acute, QString()};
    // With `busyMs`, the page is busy for that long as the keys start (a movie's heavy frame on a
    // slow computer): the keys wait in the page's queues, and the page runs typed keys before
    // other work once it is free. The accented letter reaches the page by another road than the
    // keys, so the keys typed after it must wait for it before they go.
    struct Case {
        const char* name;
        QList<Key> keys;
        QString text;
        QColor verdict;
        int busyMs = 0;
    };
    const std::vector<Case> cases = {
        {"cedilla and tilde, a slip mended with Backspace",
         {a, cedilla, tilde, a, x, backspace, o, enter},
         u"ação"_s,
         swf::rightAnswerColour()},
        {"circumflex, a wrong answer",
         {backspace, backspace, backspace, backspace, v, o, c, circumflex, e, enter},
         u"você"_s,
         swf::wrongAnswerColour()},
        {"acute, and an accent on a letter that takes none",
         {backspace, backspace, backspace, backspace, acute, e, acute, x, enter},
         u"é´x"_s,
         swf::wrongAnswerColour()},
        {"on a busy page, the keys after an accented letter in their order",
         {backspace, backspace, backspace, a, cedilla, tilde, a, x, backspace, o, enter},
         u"ação"_s,
         swf::rightAnswerColour(),
         800},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        commands.clear();
        if (row.busyMs > 0) {
            stage()->page()->runJavaScript(
                u"{ const end = performance.now() + %1; while (performance.now() < end) {} }"_s.arg(row.busyMs));
        }
        for (const Key& typed : row.keys) {
            QTest::sendKeyEvent(QTest::Press, m_window->windowHandle(), typed.key, typed.text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, m_window->windowHandle(), typed.key, typed.text, Qt::NoModifier);
            QTest::qWait(60);
        }
        ASSERT_EVENTUALLY(!commands.isEmpty(), Timeout);
        EXPECT_EQ(commands.last().at(1).toString(), QStringLiteral("resposta"));
        EXPECT_EQ(commands.last().at(2).toString(), row.text);
        const QRect verdict = onScreen(control, QRect(60, 225, 280, 55));
        ASSERT_EVENTUALLY(screentest::pixelsNear(screentest::grabScreen(), verdict, row.verdict) > 4000, Timeout);
    }
}

// A window whose movies all stand still rests while no one touches it: its players are paused and
// their animation frames come seldom, and each keeps its picture on the screen. The mouse wakes it
// at once, so a button answers as always; a window with a moving movie never rests.
TEST_F(AuthoredMovieTest, AWindowOfStillMoviesRestsUntilTheMouseComes) {
    // Milliseconds the page takes to run an animation frame asked for now.
    const auto frameWait = [this](QWebEnginePage* page) {
        evaluate(page, QStringLiteral(
                           "window.frameWait = -1; { const asked = performance.now(); "
                           "requestAnimationFrame(() => { window.frameWait = performance.now() - asked; }); }"));
        double waited = -1;
        (void)QTest::qWaitFor(
            [&] {
                waited = evaluate(page, QStringLiteral("window.frameWait")).toDouble();
                return waited >= 0;
            },
            Timeout);
        return waited;
    };
    const auto resting = [](TShockwaveFlash* control) {
        return movietest::playerState(control).value(QStringLiteral("resting")).toBool();
    };
    // The face beside a button's label.
    const QRect face(6, 35, 24, 35);
    // Six still buttons come up together, as a menu's tiles do.
    QList<TShockwaveFlash*> buttons;
    for (int i = 0; i < 6; ++i)
        buttons << addControl(QRect(10 + (i % 3) * 210, 20 + (i / 3) * 110, 200, 100));
    QSignalSpy commands(buttons[0], &TShockwaveFlash::OnFSCommand);
    showWindow();
    for (TShockwaveFlash* button : std::as_const(buttons))
        button->setMovie(collection().lesson() + QStringLiteral("botao.swf"));
    for (TShockwaveFlash* button : std::as_const(buttons))
        ASSERT_TRUE(movietest::movieOnScreen(button));
    QWebEnginePage* page = stage()->page();

    // At rest the players are paused and their frames come seldom; every button is still drawn.
    ASSERT_EVENTUALLY(std::all_of(buttons.cbegin(), buttons.cend(), resting), Timeout);
    EXPECT_GT(frameWait(page), 250.0) << "a still window at rest";
    const QImage atRest = screentest::grabScreen();
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_GT(screentest::pixelsNear(atRest, onScreen(buttons[i], face), Collection::buttonColour(), 8), 500)
            << "button " << i << " not drawn at rest";

    // The pointer comes over a button: the page is awake, the button lights up and takes a click.
    const QPoint centre = buttons[0]->mapToGlobal(QPoint(100, 50));
    ASSERT_TRUE(screentest::xdotool({u"mousemove"_s, QString::number(centre.x()), QString::number(centre.y())}));
    ASSERT_TRUE(
        screentest::xdotool({u"mousemove"_s, QString::number(centre.x() + 2), QString::number(centre.y())}));
    EXPECT_LT(frameWait(page), 150.0) << "a still window the mouse is on";
    const QColor over = Collection::buttonColour().lighter(130);
    ASSERT_EVENTUALLY(screentest::pixelsNear(screentest::grabScreen(), onScreen(buttons[0], face), over, 8) > 500,
                      Timeout);
    ASSERT_TRUE(screentest::xdotool({u"click"_s, u"1"_s}));
    ASSERT_EVENTUALLY(!commands.isEmpty(), Timeout);
    EXPECT_EQ(commands.first().at(1).toString(), QStringLiteral("OK"));

    // A moving movie beside them: the window never rests.
    auto* moving = addControl(QRect(10, 300, 200, 100));
    moving->show();
    moving->setMovie(collection().lesson() + QStringLiteral("bolhas.swf"));
    ASSERT_TRUE(movietest::movieOnScreen(moving));
    ASSERT_TRUE(screentest::xdotool({u"mousemove"_s, u"1200"_s, u"1000"_s}));
    QTest::qWait(3000);
    EXPECT_LT(frameWait(page), 150.0) << "a window with a moving movie";
    EXPECT_FALSE(resting(buttons[1]));
}

// Text in fonts the movie names but does not carry shows in installed faces with the same
// metrics, Portuguese letters included: each line is as wide as the face says it is.
TEST_F(AuthoredMovieTest, DeviceTextShowsInFacesWithTheSameMetrics) {
    const QString text = QStringLiteral("Lição de Ciências: você é ótimo");
    struct Line {
        QString font;
        QString face; // the installed face with the same metrics
    };
    const QList<Line> lines = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
    };
    QList<QPair<QString, QString>> fields;
    for (const Line& line : lines)
        fields.append({line.font, text});
    const QSize size(600, 240);
    ASSERT_TRUE(swf::writeFile(collection().lesson() + QStringLiteral("textos.swf"),
                               swf::deviceTextMovie(fields, size.width(), size.height())));
    auto* control = addControl(QRect(QPoint(10, 10), size));
    showWindow();
    control->setMovie(collection().lesson() + QStringLiteral("textos.swf"));
    ASSERT_TRUE(movietest::movieOnScreen(control));
    const int lineHeight = size.height() / int(lines.size());
    // The player draws the text once the computer's fonts have come to it, a moment after the
    // movie's first frame: the screen is read until the last line has ink.
    QImage screen;
    const QRect lastBand =
        onScreen(control, QRect(0, (int(lines.size()) - 1) * lineHeight, size.width(), lineHeight));
    for (int look = 0; look < 20; ++look) {
        QTest::qWait(500);
        screen = screentest::grabScreen();
        if (screentest::pixelsNear(screen, lastBand, QColor(0x14, 0x2a, 0x5c), 60) > 0)
            break;
    }
    const int pixelSize = int(std::max(10.0, lineHeight * 0.55));
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].font.toStdString());
        // The ink of the line: its leftmost and rightmost text-coloured columns.
        const QRect band = onScreen(control, QRect(0, i * lineHeight, size.width(), lineHeight));
        int left = -1;
        int right = -1;
        for (int x = band.left(); x <= band.right(); ++x) {
            if (screentest::pixelsNear(screen, QRect(x, band.top(), 1, band.height()), QColor(0x14, 0x2a, 0x5c),
                                       60) > 0) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        ASSERT_GE(left, 0) << "no text drawn";
        QFont face(lines[i].face);
        face.setPixelSize(pixelSize);
        const qreal expected = QFontMetricsF(face).horizontalAdvance(text);
        EXPECT_NEAR(right - left, expected, expected * 0.08);
    }
}

} // namespace
