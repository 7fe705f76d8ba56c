// An activity shipped as a Flash projector (a Windows program with its movie appended), on the real
// movie engine: a double-click on its row opens the player with the movie the program carries, that
// movie loads a part from the program's folder by a Windows path, and closing the player brings the
// list back. The movie plays on under its part.
#include "format/projector.h"
#include "movie/shockwaveflash.h"
#include "support/listcatalogue.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "support/screen.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/samplemovies.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmatividades.h"
#include "windows/frmswf.h"
#include "windows/windowfixture.h"

#include <QApplication>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 60000;

// The colours the screen shows: the projector's own movie, and the part it loads over itself. Each
// channel of one is far from the other's, so a picture of one is never counted as the other.
constexpr QRgb movieBackground = qRgb(0xf4, 0xe1, 0xc1);
constexpr QRgb partBox = qRgb(0x1e, 0x9e, 0xd8);
constexpr int Tolerance = 24;
constexpr int channelDistance(QRgb a, QRgb b) {
    const auto apart = [](int x, int y) {
        return x > y ? x - y : y - x;
    };
    return std::max({apart(qRed(a), qRed(b)), apart(qGreen(a), qGreen(b)), apart(qBlue(a), qBlue(b))});
}
static_assert(channelDistance(movieBackground, partBox) > 4 * Tolerance);

// How many pixels of the player show `colour`, as the screen shows them now.
int onScreen(const QRect& player, QRgb colour) {
    return screentest::pixelsNear(screentest::grabScreen(), player, QColor(colour), Tolerance);
}

class ProjectorRow : public testing::Test {
protected:
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Ruffle); }

    void SetUp() override {
        // A compressed movie inside a stub program; the part it loads lies beside the program.
        const QByteArray movie = swf::compressMovie(swf::loaderMovie(u"partes\\PARTE2.SWF"_s, 200, 150), 'C');
        const QByteArray program = "MZ" + QByteArray(20000, '\x90');
        ASSERT_TRUE(collection.write(u"Atividades/Jogo/Jogo.exe"_s,
                                     program + movie + lancador::swf::projectorFooter(quint32(movie.size()))));
        ASSERT_TRUE(collection.write(u"Atividades/Jogo/Partes/parte2.swf"_s,
                                     swf::firstFrameCommandMovie(u"filho"_s, u"parte"_s, 200, 150)));
        ASSERT_TRUE(listtest::writeCatalogue(collection.path() + u"/config/dorvi.xml"_s,
                                             {{u"3A"_s, u"Matemática"_s, u"quiz"_s, u"20"_s, u"Jogo em projetor"_s,
                                               u"Jogos"_s, u"\\Atividades\\Jogo\\JOGO.EXE"_s, u"S"_s, 1}}));
        FRMmain = new TFRMmain;
        CurrentSerie = u"3A"_s;
        CurrentDiscipline = u"Matemática"_s;
    }

    void TearDown() override {
        delete FRMAtividades;
        delete FRMmain;
        windowtest::flushDeferredDeletes();
    }

    windowtest::Collection collection;
    windowtest::DialogCapture dialogs;
};

TEST_F(ProjectorRow, PlaysItsMovieWithItsPartsInThePlayerAndClosesBackToTheList) {
    FRMAtividades = new TFRMAtividades(FRMmain);
    FRMAtividades->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FRMAtividades));
    ASSERT_EQ(FRMAtividades->DataSource1->rowCount(), 1);

    QString played;
    bool ownMovieRuns = false;
    bool ownMovieShown = false;
    bool partShown = false;
    bool keptPlaying = false;
    int players = 0;
    windowtest::whenReady(
        [] { return FRMswf && FRMswf->isVisible(); },
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                players += qobject_cast<TFRMswf*>(w) != nullptr;
            played = FRMswf->SWF->Movie();
            QSignalSpy commands(FRMswf->SWF, &TShockwaveFlash::OnFSCommand);
            const auto sent = [&](const QString& command, qsizetype from) {
                return std::any_of(commands.begin() + from, commands.end(), [&](const QList<QVariant>& args) {
                    return args.at(1).toString() == command && args.at(2).toString() == u"partes\\PARTE2.SWF"_s;
                });
            };
            ASSERT_TRUE(movietest::movieOnScreen(FRMswf->SWF));
            // The projector's movie runs its own script: it says what it loads.
            ownMovieRuns = QTest::qWaitFor([&] { return sent(u"pai"_s, 0); }, Timeout);
            const QRect player(FRMswf->SWF->mapToGlobal(QPoint(0, 0)), FRMswf->SWF->size());
            ownMovieShown = QTest::qWaitFor([&] { return onScreen(player, movieBackground) > 10000; }, Timeout);
            // The part, found in the program's folder, shows its box over the movie.
            partShown = QTest::qWaitFor([&] { return onScreen(player, partBox) > 10000; }, Timeout);
            // And the movie plays on under it: its last frame's command comes again after that.
            const qsizetype seen = commands.size();
            keptPlaying = partShown && QTest::qWaitFor([&] { return sent(u"volta"_s, seen); }, Timeout);
            FRMswf->close();
        },
        Timeout);
    const QRect cell = FRMAtividades->DBGrid1->visualRect(FRMAtividades->DataSource1->index(0, 2));
    QTest::mouseDClick(FRMAtividades->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());

    EXPECT_EQ(players, 1);
    EXPECT_EQ(played, FRMmain->BaseDir + u"\\Atividades\\Jogo\\JOGO.EXE"_s);
    EXPECT_TRUE(ownMovieRuns);
    EXPECT_TRUE(ownMovieShown);
    EXPECT_TRUE(partShown);
    EXPECT_TRUE(keptPlaying);
    // Back in the list once the player has closed.
    EXPECT_EQ(FRMswf, nullptr);
    EXPECT_TRUE(FRMAtividades->isVisible());
    EXPECT_TRUE(dialogs.dialogs.isEmpty()) << dialogs.dialogs.value(0).text.toStdString();
}

} // namespace
