// The windows at the scale that fills a 1920x1080 screen, as the launcher chooses it at start (this
// program runs on a virtual screen of that size): the year menu, the discipline menu, the
// activity list and the player on the real movie engine, read off the screen in its own pixels
// and driven by the X server's clicks where a person sees the movies.

#include "windows/sampleyearmenu.h"

#include "classlib/tshape.h"
#include "classlib/windowscale.h"
#include "movie/shockwaveflash.h"
#include "sample/samplecollection.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "support/screen.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"
#include "windows/frmswf.h"
#include "windows/listrows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QWebEnginePage>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int loadTimeoutMs = 60000;

using movietest::movieOnScreen;

// Where the widget is on the screen, in the screen's own pixels.
QRect onScreen(const QWidget* widget) {
    const qreal ratio = widget->devicePixelRatioF();
    return QRectF(QPointF(widget->mapToGlobal(QPoint(0, 0))) * ratio, QSizeF(widget->size()) * ratio).toRect();
}

// The size of the window's inner area as the X server has it.
QSize windowSizeOnScreen(QWidget* window) {
    QProcess xdotool;
    screentest::runToEnd(xdotool, u"xdotool"_s, {u"getwindowgeometry"_s, QString::number(window->winId())}, 10000);
    const QString said = QString::fromUtf8(xdotool.readAllStandardOutput());
    const QRegularExpressionMatch size = QRegularExpression(u"Geometry: (\\d+)x(\\d+)"_s).match(said);
    return size.hasMatch() ? QSize(size.captured(1).toInt(), size.captured(2).toInt()) : QSize();
}

// A click of the X server at `at`, in the screen's pixels, as a person's mouse gives it: the
// pointer comes there a moment before.
void clickScreen(QPoint at, int clicks = 1) {
    ASSERT_TRUE(screentest::xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())}));
    QTest::qWait(150);
    ASSERT_TRUE(
        screentest::xdotool({u"click"_s, u"--repeat"_s, QString::number(clicks), u"--delay"_s, u"150"_s, u"1"_s}));
    QCoreApplication::processEvents();
}

// A click where the movie is seen, once it is on the screen.
void clickMovie(TShockwaveFlash* control) {
    ASSERT_TRUE(movieOnScreen(control)) << control->objectName().toStdString();
    clickScreen(onScreen(control).center());
}

// Whether the tile's movie, whose colour is `colour`, fills its place on the screen: about half of
// the place shows the colour (the rest is the tile's shine, its rounded corners and its caption),
// its lower right quarter as much as the rest. The movie drawn at scale 1 in the corner of its
// place, or not at all, would show it in a third as many pixels, and none in that quarter. The page
// draws into the window a moment after it reports a frame, so the screen is read a few times.
bool fillsItsPlace(const QWidget* tile, const QColor& colour) {
    const QRect place = onScreen(tile);
    const QRect lowerRight(place.center(), place.bottomRight());
    const auto share = [&](const QImage& screen, const QRect& area) {
        return double(screentest::pixelsNear(screen, area, colour)) / (area.width() * area.height());
    };
    double whole = 0;
    double corner = 0;
    for (int look = 0; look < 8 && (whole < 0.4 || corner < 0.3); ++look) {
        QTest::qWait(400);
        const QImage screen = screentest::grabScreen();
        whole = share(screen, place);
        corner = share(screen, lowerRight);
    }
    EXPECT_GE(whole, 0.4) << "share of the place in the tile's colour";
    EXPECT_GE(corner, 0.3) << "share of its lower right quarter";
    return whole >= 0.4 && corner >= 0.3;
}

bool shownAndActive(QWidget* window) {
    return window && window->isVisible() && window->isActiveWindow();
}

// The size of the player's drawing surface and of its place in the page, in the screen's pixels.
QVariantMap playerCanvas(TShockwaveFlash* control) {
    QVariant answer;
    movietest::stageOf(control->window())
        ->page()
        ->runJavaScript(u"(() => { const p = [...document.querySelectorAll('ruffle-player')]"
                        u".find(e => !e.classList.contains('lancador-hidden'));"
                        u" const c = p && p.shadowRoot && p.shadowRoot.querySelector('canvas');"
                        u" return c ? {canvas: c.width, place: Math.round(p.clientWidth * devicePixelRatio),"
                        u" ratio: devicePixelRatio} : {}; })()"_s,
                        [&](const QVariant& value) { answer = value; });
    (void)QTest::qWaitFor([&] { return answer.isValid(); }, 10000);
    return answer.toMap();
}

class FittedWindows : public menutest::SampleYearMenu {
protected:
    // Before any window: the launcher chooses the scale the same way at its start.
    static void SetUpTestSuite() {
        lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Ruffle);
        s_scale = lancador::applyWindowScale(std::nullopt, TFRMmain::ClientSize);
    }

    void SetUp() override {
        ASSERT_EQ(QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio(),
                  QSize(1920, 1080))
            << "runs on a 1920x1080 screen";
        SampleYearMenu::SetUp();
    }

    static inline double s_scale = 0;
};

// The year menu fills the screen as the 800x600 screens it was made for: 790x536 drawn 1.75
// times as large, its tiles' movies filling their places. Real clicks on a tile, on OK, on a
// discipline, on a row of the list and on the back buttons do what they do at scale 1; the
// windows that open lie over the main window; the player's movie is drawn at the screen's
// resolution, not a small picture stretched.
TEST_F(FittedWindows, MenusListAndPlayerFillTheScreenAndTakeClicks) {
    EXPECT_EQ(s_scale, 1.75);
    EXPECT_EQ(windowSizeOnScreen(FRMmain), QSize(1383, 938));
    const auto& years = lancador::collection::years();
    const TShockwaveFlash* yearTiles[] = {FRMmain->SWFinf, FRMmain->SWFef1, FRMmain->SwFef2, FRMmain->swftem,
                                          FRMmain->swfcd};
    for (std::size_t i = 0; i < years.size(); ++i) {
        SCOPED_TRACE(years[i].title.toStdString());
        ASSERT_TRUE(movieOnScreen(const_cast<TShockwaveFlash*>(yearTiles[i])));
        EXPECT_TRUE(fillsItsPlace(yearTiles[i], sample::tileColour(years[i].tileMovie)));
    }

    bool listSeen = false;
    bool playerSeen = false;
    bool disciplineClosed = false;
    QVariantMap canvas;
    QRect playerOnScreen;

    const auto inPlayer = [&] {
        playerSeen = true;
        playerOnScreen = onScreen(FRMswf);
        if (movieOnScreen(FRMswf->SWF))
            canvas = playerCanvas(FRMswf->SWF);
        FRMswf->close();
    };
    const auto inList = [&] {
        listSeen = true;
        (void)QTest::qWaitFor(
            [] { return FRMAtividades->frameGeometry().topLeft() == FRMmain->frameGeometry().topLeft(); }, 5000);
        EXPECT_EQ(FRMAtividades->frameGeometry().topLeft(), FRMmain->frameGeometry().topLeft());
        const int row = listtest::firstPlayableMovieRow();
        ASSERT_GE(row, 0);
        lancador::DataGrid* grid = FRMAtividades->DBGrid1;
        const QModelIndex cell = FRMAtividades->DataSource1->index(row, 2);
        grid->scrollTo(cell);
        const QPoint at = grid->viewport()->mapToGlobal(grid->visualRect(cell).center());
        menutest::whenReady([] { return shownAndActive(FRMswf); }, inPlayer, loadTimeoutMs);
        clickScreen((QPointF(at) * grid->devicePixelRatioF()).toPoint(), 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return playerSeen && !FRMswf; }, loadTimeoutMs * 2));
        clickMovie(FRMAtividades->SWFsair);
        EXPECT_TRUE(QTest::qWaitFor([] { return FRMAtividades == nullptr; }, loadTimeoutMs));
    };
    menutest::whenReady(
        [] { return shownAndActive(FRMfundI); },
        [&] {
            const auto closeMenu = qScopeGuard([] {
                if (FRMfundI && FRMfundI->isVisible())
                    FRMfundI->close();
            });
            (void)QTest::qWaitFor(
                [] { return FRMfundI->frameGeometry().topLeft() == FRMmain->frameGeometry().topLeft(); }, 5000);
            EXPECT_EQ(FRMfundI->frameGeometry().topLeft(), FRMmain->frameGeometry().topLeft());
            ASSERT_TRUE(movieOnScreen(FRMfundI->SWFmat));
            EXPECT_TRUE(fillsItsPlace(FRMfundI->SWFmat,
                                      sample::tileColour(lancador::collection::disciplines()[0].tileMovie)));
            clickMovie(FRMfundI->SWFmat);
            ASSERT_EVENTUALLY_EQ(FRMfundI->Shape1->PenColor(), 255, loadTimeoutMs);
            menutest::whenReady([] { return shownAndActive(FRMAtividades); }, inList, loadTimeoutMs * 3);
            clickMovie(FRMfundI->SWFok);
            ASSERT_TRUE(QTest::qWaitFor([&] { return listSeen && !FRMAtividades; }, loadTimeoutMs * 4));
            clickMovie(FRMfundI->SWFvoltar);
            disciplineClosed = QTest::qWaitFor([] { return FRMfundI == nullptr; }, loadTimeoutMs);
        },
        loadTimeoutMs * 3);

    // A click near a tile's corner lands on that tile: 1º Ano is chosen, its frame turns red.
    clickScreen(onScreen(FRMmain->SWFinf).bottomRight() - QPoint(3, 3));
    ASSERT_EVENTUALLY_EQ(FRMmain->Shape1->PenColor(), 255, loadTimeoutMs);
    QTest::qWait(500);
    // 3º Ano: a click selects it, a second one confirms it.
    clickMovie(FRMmain->SwFef2);
    ASSERT_EVENTUALLY_EQ(FRMmain->Shape3->PenColor(), 255, loadTimeoutMs);
    QTest::qWait(500);
    clickMovie(FRMmain->SwFef2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disciplineClosed; }, loadTimeoutMs * 8));

    EXPECT_EQ(CurrentSerie, u"3A"_s);
    EXPECT_EQ(CurrentDiscipline, u"Matemática"_s);
    EXPECT_TRUE(listSeen);
    EXPECT_TRUE(playerSeen);
    EXPECT_TRUE(dialogs.dialogs.isEmpty()) << dialogs.dialogs.value(0).text.toStdString();
    // The player fills the screen, and its movie is drawn in as many pixels as its place has.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(playerOnScreen.width(), available.width() * s_scale - 2);
    EXPECT_EQ(canvas.value(u"ratio"_s).toDouble(), 1.75);
    EXPECT_GT(canvas.value(u"canvas"_s).toInt(), 1000);
    EXPECT_EQ(canvas.value(u"canvas"_s).toInt(), canvas.value(u"place"_s).toInt());
}

} // namespace
