// The menus on the real movie engine, driven by clicks on the movies themselves: the walk from
// the year menu to the activity list and back, and the exit movie ending the program.

#include "windows/sampleyearmenu.h"

#include "classlib/tshape.h"
#include "movie/shockwaveflash.h"
#include "sample/samplecollection.h"
#include "support/audiorecorder.h"
#include "support/eventually.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "support/screen.h"
#include "swfwriter/samplemovies.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int loadTimeoutMs = 60000;

using movietest::movieOnScreen;

// A click where the user sees the movie; the movie's own player receives it. The pointer comes
// over the movie a moment before, as a hand brings it there.
void clickMovie(TShockwaveFlash* control) {
    ASSERT_TRUE(movieOnScreen(control)) << control->objectName().toStdString();
    QWidget* window = control->window();
    QTest::mouseMove(window->windowHandle(), control->mapTo(window, control->rect().center()));
    QTest::qWait(100);
    menutest::click(control);
}

// A click on a window's back movie, which closes the window. Should the click be lost, the test
// fails and the window is closed for it, so the walk ends instead of waiting in it for ever.
void clickToClose(TShockwaveFlash* back) {
    QPointer<QWidget> window = back->window();
    clickMovie(back);
    const bool closed = QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, loadTimeoutMs);
    EXPECT_TRUE(closed) << back->objectName().toStdString() << " did not close its window";
    if (!closed && window)
        window->close();
}

using RealEngineWalk = menutest::SampleYearMenu;

TEST_F(RealEngineWalk, YearTileTwiceThenDisciplineAndOkThenBackTwice) {
    // The movies report clicks through the page, so every step waits for its effect.
    bool disciplineMenuSeen = false;
    bool listSeen = false;
    bool walkedBack = false;
    QString captionSeen;
    QString disciplineInList;
    bool frameRedBeforeOk = false;

    menutest::whenReady([] { return menutest::shownAndActive(FRMfundI); },
                        [&] {
                            // A step that fails ends this function; the menu must not stay open.
                            const auto closeMenu = qScopeGuard([] {
                                if (FRMfundI && FRMfundI->isVisible())
                                    FRMfundI->close();
                            });
                            disciplineMenuSeen = true;
                            captionSeen = FRMfundI->windowTitle();
                            clickMovie(FRMfundI->SWFmat);
                            ASSERT_EVENTUALLY_EQ(FRMfundI->Shape1->PenColor(), 255, loadTimeoutMs);
                            frameRedBeforeOk = true;
                            menutest::whenReady([] { return menutest::shownAndActive(FRMAtividades); },
                                                [&] {
                                                    listSeen = true;
                                                    disciplineInList = CurrentDiscipline;
                                                    clickToClose(FRMAtividades->SWFsair);
                                                },
                                                loadTimeoutMs * 3);
                            clickMovie(FRMfundI->SWFok);
                            ASSERT_EVENTUALLY(listSeen && FRMAtividades == nullptr, loadTimeoutMs * 3);
                            // Back from the list: the discipline menu again, then its back movie.
                            ASSERT_NE(FRMfundI, nullptr);
                            EXPECT_EQ(FRMfundI->Shape1->PenColor(), 0) << "activation painted the frames black";
                            clickToClose(FRMfundI->SWFvoltar);
                            ASSERT_EVENTUALLY(FRMfundI == nullptr, 5000);
                            walkedBack = true;
                        },
                        loadTimeoutMs * 3);

    clickMovie(FRMmain->SWFef1);
    ASSERT_EVENTUALLY_EQ(FRMmain->Shape2->PenColor(), 255, loadTimeoutMs);
    EXPECT_EQ(FRMmain->focusWidget(), static_cast<QWidget*>(FRMmain->P1));
    // A person's second click comes a moment later; the page has let go of the first by then.
    QTest::qWait(500);
    clickMovie(FRMmain->SWFef1);
    ASSERT_EVENTUALLY(walkedBack, loadTimeoutMs * 6);

    EXPECT_TRUE(disciplineMenuSeen);
    EXPECT_EQ(captionSeen, u"2º Ano - Fundamental I"_s);
    EXPECT_TRUE(frameRedBeforeOk);
    EXPECT_TRUE(listSeen);
    EXPECT_EQ(disciplineInList, u"Matemática"_s);
    EXPECT_EQ(CurrentSerie, u"2A"_s);
    EXPECT_EQ(CurrentDiscipline, u"Matemática"_s);
    EXPECT_EQ(FRMfundI, nullptr);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    // The year menu is back, the confirmed year still marked.
    EXPECT_TRUE(movieOnScreen(FRMmain->SWFef1));
    EXPECT_EQ(FRMmain->Shape2->PenColor(), 255);
    EXPECT_FALSE(FRMmain->Timer1->isActive());
}

TEST_F(RealEngineWalk, ScreenshotsOfBothMenus) {
    const QString dir = qEnvironmentVariable("LANCADOR_SCREENSHOT_DIR");
    auto shoot = [&dir](QWidget* window, const QString& name) {
        const QRect r = window->frameGeometry();
        const QImage shot = window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        EXPECT_EQ(shot.size(), r.size());
        if (!dir.isEmpty())
            shot.save(dir + u'/' + name);
        return shot;
    };
    for (TShockwaveFlash* control : {FRMmain->SWF1, FRMmain->SWFinf, FRMmain->SWFef1, FRMmain->SwFef2,
                                     FRMmain->swftem, FRMmain->swfcd, FRMmain->SWFok, FRMmain->SWFsair})
        ASSERT_TRUE(movieOnScreen(control));
    const QImage yearMenu = shoot(FRMmain, u"year-menu.png"_s);

    bool shot = false;
    menutest::whenReady([] { return menutest::shownAndActive(FRMfundI); },
                        [&] {
                            FRMmain->Timer1Timer(FRMmain->Timer1);
                            for (TShockwaveFlash* control :
                                 {FRMfundI->SWFmat, FRMfundI->SwFport, FRMfundI->Swfesso, FRMfundI->SwFcie,
                                  FRMfundI->SwFinf, FRMfundI->SWFok, FRMfundI->SWFvoltar, FRMfundI->SWF1})
                                EXPECT_TRUE(movieOnScreen(control));
                            QTest::qWait(300);
                            const QImage menu = shoot(FRMfundI, u"discipline-menu-1A.png"_s);
                            // Outside the panel and the movies the year menu's picture shows.
                            const QColor key(0, 255, 64);
                            EXPECT_NE(menu.pixelColor(20, 300), key);
                            EXPECT_NE(menu.pixelColor(400, 480), key);
                            shot = true;
                            menutest::send(FRMfundI->SWFvoltar, u"Voltar"_s, {});
                        },
                        loadTimeoutMs * 3);
    clickMovie(FRMmain->SWFinf);
    ASSERT_EVENTUALLY_EQ(FRMmain->Shape1->PenColor(), 255, loadTimeoutMs);
    QTest::qWait(500);
    clickMovie(FRMmain->SWFinf);
    ASSERT_EVENTUALLY(shot && FRMfundI == nullptr, loadTimeoutMs * 6);
    EXPECT_FALSE(yearMenu.isNull());
}

// OK buttons as collections have them: the sample's, one that plays at 2 frames a second (its
// first frame is a long frame time away), and two whose first frame takes long to run, with much
// code or a large picture. Each is a 48x23 button whose press sends "OK".
QByteArray okButton(qreal frameRate, const swf::Actions& firstFrame, const QImage& picture) {
    swf::Writer movie(48, 23, frameRate);
    movie.setBackgroundColor(Qt::white);
    if (!picture.isNull())
        movie.placeObject(movie.defineImage(picture, {}, qreal(picture.width()) / 48), 1);
    swf::ButtonAction press;
    press.conditions = swf::OverUpToOverDown;
    press.actions.fsCommand(u"OK"_s, QString());
    movie.placeObject(swf::defineLabelButton(movie, u"OK"_s, QSizeF(48, 23), QColor(0x2e, 0xa0, 0x4a), {press}),
                      2);
    movie.doAction(swf::Actions(firstFrame).stop());
    movie.showFrame();
    return movie.finish();
}

QImage largePicture() {
    QImage picture(2400, 1150, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (x * y) & 0xff);
    }
    return picture;
}

struct OkMovie {
    const char* name;
    std::function<QByteArray()> bytes; // none: the sample collection's own
};

// A child clicks the OK button as soon as it is there. The moment the page says the OK movie is
// shown, a click on it sends its command: with no year chosen, the menu asks for one. Each round is
// a fresh year menu, as a child meets it; one lost click fails the test.
TEST_F(RealEngineWalk, AClickOnOkTheMomentItIsShownConfirms) {
    const OkMovie movies[] = {
        {"the sample's OK", nullptr},
        {"an OK at 2 frames a second",
         [] {
             return okButton(2, {}, {});
         }},
        {"an OK whose first frame runs much code",
         [] {
             return okButton(12, swf::Actions().countTo(u"i"_s, 400000), {});
         }},
        {"an OK whose first frame draws a large picture",
         [] {
             return okButton(12, {}, largePicture());
         }},
    };
    for (const OkMovie& movie : movies) {
        SCOPED_TRACE(movie.name);
        if (movie.bytes) {
            ASSERT_TRUE(swf::writeFile(m_dir.path() + u"/config/Ok.swf"_s, movie.bytes()));
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            delete FRMmain;
            dialogs.dialogs.clear();
            FRMmain = new TFRMmain;
            TShockwaveFlash* ok = FRMmain->SWFok;
            bool clicked = false;
            QObject::connect(movietest::stageOf(FRMmain), &lancador::RuffleStage::movieShown, FRMmain,
                             [&](TShockwaveFlash* control) {
                                 if (control != ok || clicked)
                                     return;
                                 clicked = true;
                                 QTest::mouseClick(FRMmain->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                                   ok->mapTo(FRMmain, ok->rect().center()));
                             });
            ASSERT_TRUE(menutest::activate(FRMmain));
            ASSERT_EVENTUALLY(clicked, loadTimeoutMs);
            ASSERT_EVENTUALLY(!dialogs.dialogs.isEmpty(), 10000) << ": the click on OK was lost";
            EXPECT_EQ(dialogs.dialogs.first().text, u"Selecione uma das opções.  "_s);
            EXPECT_EQ(CurrentSerie, QString());
        }
    }
}

// Tab and Shift+Tab, typed on the keyboard, go through the year menu's movies in its tab order;
// coming to a movie is an entry as a click is, so a year is chosen and confirmed without the
// mouse. The menu that opens plays its movies' sound with no click into it.
TEST_F(RealEngineWalk, TabEntersTilesAndTheMenuThatOpensHasSound) {
    for (TShockwaveFlash* control :
         {FRMmain->SWF1, FRMmain->SWFok, FRMmain->SWFsair, FRMmain->SWFinf, FRMmain->swfcd})
        ASSERT_TRUE(movieOnScreen(control));
    QWebEngineProfile* profile = movietest::stageOf(FRMmain)->page()->profile();
    const lancador::testing::AudioRecorder recorder(profile);

    QStringList entered;
    const QObject listening; // the connections go with the test
    for (TShockwaveFlash* control : FRMmain->findChildren<TShockwaveFlash*>()) {
        QObject::connect(control, &TShockwaveFlash::OnEnter, &listening,
                         [&entered, control] { entered.append(control->objectName()); });
    }
    // The logo, OK and exit come first in the tab order, then the panel with the tiles.
    ASSERT_TRUE(screentest::typeKeys({u"Tab"_s, u"Tab"_s, u"Tab"_s}));
    ASSERT_EVENTUALLY_EQ(FRMmain->Shape1->PenColor(), 255, loadTimeoutMs);
    EXPECT_EQ(FRMmain->focusWidget(), static_cast<QWidget*>(FRMmain->P1));
    EXPECT_EQ(entered, (QStringList{u"SWFok"_s, u"SWFsair"_s, u"SWFinf"_s}));
    // Back from the panel to the exit movie, which takes the keys; the year stays selected.
    ASSERT_TRUE(screentest::typeKeys({u"shift+Tab"_s}));
    ASSERT_EVENTUALLY_EQ(entered.size(), 4, loadTimeoutMs);
    EXPECT_EQ(entered.last(), u"SWFsair"_s);
    ASSERT_EVENTUALLY(QApplication::focusWidget() &&
                          movietest::stageOf(FRMmain)->view()->isAncestorOf(QApplication::focusWidget()),
                      loadTimeoutMs);
    EXPECT_EQ(FRMmain->Shape1->PenColor(), 255);

    QString audio;
    menutest::whenReady([] { return menutest::shownAndActive(FRMfundI); },
                        [&] {
                            const auto closeMenu = qScopeGuard([] {
                                if (FRMfundI)
                                    FRMfundI->close();
                            });
                            ASSERT_TRUE(movieOnScreen(FRMfundI->SWFmat));
                            QWebEnginePage* page = movietest::stageOf(FRMfundI)->page();
                            const auto states = [&] {
                                bool answered = false;
                                page->runJavaScript(recorder.statesScript(), [&](const QVariant& value) {
                                    audio = value.toString();
                                    answered = true;
                                });
                                return QTest::qWaitFor([&] { return answered; }, 10000) &&
                                       audio.startsWith(u"running"_s) && !audio.contains(u"suspended"_s);
                            };
                            EXPECT_TRUE(QTest::qWaitFor(states, loadTimeoutMs)) << audio.toStdString();
                        },
                        loadTimeoutMs * 3);
    // Tab from the exit movie comes to the same tile once more: it is confirmed.
    ASSERT_TRUE(screentest::typeKeys({u"Tab"_s}));
    ASSERT_EVENTUALLY(CurrentSerie == u"1A"_s && FRMfundI == nullptr, loadTimeoutMs * 3);
    EXPECT_TRUE(audio.startsWith(u"running"_s)) << audio.toStdString();
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

TEST(ProgramExit, TheExitMovieEndsTheProgramWithExitCodeZero) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(sample::writeCollection(dir.path(), &error)) << error.toStdString();
    // An exit movie that sends its command on its own first frame, as a press would.
    ASSERT_TRUE(
        swf::writeFile(dir.path() + u"/config/Sair.swf"_s, swf::firstFrameCommandMovie(u"Sair"_s, {}, 48, 23)));

    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProgram(QCoreApplication::applicationDirPath() + u"/lancador"_s);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool finished = program.waitForFinished(90000);
    if (!finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the program kept running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
