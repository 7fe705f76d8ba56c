// The class-library stand-ins the windows are written against: shapes, the application's
// dialogs, modal showing, closing, placement and the transparent colour key; the windows'
// backgrounds at the screen's pixel ratio.

#include "support/dialogcapture.h"
#include "support/eventually.h"

#include "classlib/application.h"
#include "classlib/art.h"
#include "classlib/delphicolor.h"
#include "classlib/tform.h"
#include "classlib/tshape.h"
#include "support/eventually.h"
#include "support/printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TShape, PenColourIsTheDelphiIntegerAndPaintsTheOutlineOnly) {
    QWidget host;
    host.resize(200, 200);
    auto* shape = new TShape(&host);
    shape->setGeometry(10, 10, 100, 80);
    EXPECT_EQ(shape->PenColor(), 0);
    EXPECT_EQ(shape->PenWidth(), 4);
    shape->setPenColor(255);
    EXPECT_EQ(shape->PenColor(), 255);

    const QImage image = shape->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 40), QColor(Qt::red)) << "left edge of the outline";
    EXPECT_EQ(image.pixelColor(50, 78), QColor(Qt::red)) << "bottom edge of the outline";
    EXPECT_NE(image.pixelColor(50, 40), QColor(Qt::red)) << "the brush is clear";
    EXPECT_TRUE(shape->testAttribute(Qt::WA_TransparentForMouseEvents));

    EXPECT_EQ(lancador::colorFromDelphi(4259584), QColor(0, 255, 64));
    EXPECT_EQ(lancador::colorFromDelphi(8404992), QColor(0, 64, 128));
    EXPECT_EQ(lancador::delphiFromColor(QColor(219, 248, 249)), 16382171);
}

// The backgrounds drawn for a scaled screen: as many pixels as the ratio gives to the window's
// 790 x 536 place, and the same picture as at ratio 1 (brought down to 790 x 536, it differs from
// it only at the edges of its shapes), not a picture drawn in one corner or left small.
TEST(Art, BackgroundsAreTheSamePictureWithTheScreensPixels) {
    const struct {
        const char* name;
        QImage (*draw)(const QSize&, qreal);
    } pictures[] = {{"menu", lancador::art::menuBackground}, {"list", lancador::art::listBackground}};
    const QSize place(790, 536);
    for (const auto& picture : pictures) {
        const QImage plain = picture.draw(place, 1.0);
        ASSERT_EQ(plain.size(), place) << picture.name;
        for (const qreal ratio : {1.75, 2.25, 3.5}) {
            SCOPED_TRACE(testing::Message() << picture.name << " at " << ratio);
            const QImage sharp = picture.draw(place, ratio);
            EXPECT_EQ(sharp.size(), QSize(qCeil(790 * ratio), qCeil(536 * ratio)));
            EXPECT_EQ(sharp.devicePixelRatio(), ratio);
            const QImage down = sharp.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            int different = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x) {
                    const QColor a = plain.pixelColor(x, y), b = down.pixelColor(x, y);
                    if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                            std::abs(a.blue() - b.blue()) >
                        60)
                        ++different;
                }
            EXPECT_LT(different, plain.width() * plain.height() / 50) << "pixels unlike the picture at ratio 1";
        }
    }
}

TEST(Application, MessageBoxShowsARealModalBoxWithTheExclamationIconAndOkOnly) {
    QString seenText, seenTitle;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttons = 0;
    windowwait::whenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                          [&] {
                              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                              seenText = box->text();
                              seenTitle = box->windowTitle();
                              seenIcon = box->icon();
                              buttons = static_cast<int>(box->buttons().size());
                              QAbstractButton* ok = box->button(QMessageBox::Ok);
                              ASSERT_NE(ok, nullptr);
                              QTest::mouseClick(ok, Qt::LeftButton);
                          });
    const int result = Application->MessageBox(u"Selecione uma das opções.  "_s, u"Atenção"_s, 48);
    EXPECT_EQ(result, TApplication::IDOK);
    EXPECT_EQ(seenText, u"Selecione uma das opções.  "_s);
    EXPECT_EQ(seenTitle, u"Atenção"_s);
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
}

TEST(Application, DefaultErrorDialogCarriesTheMessageUnderTheProgramTitle) {
    lancador::testing::DialogCapture capture;
    Application->showException(u"Arquivo não encontrado: dorvi.xml"_s);
    ASSERT_EQ(capture.dialogs.size(), 1);
    EXPECT_EQ(capture.dialogs[0].text, u"Arquivo não encontrado: dorvi.xml."_s);
    EXPECT_EQ(capture.dialogs[0].caption, Application->Title());
    EXPECT_EQ(capture.dialogs[0].flags, TApplication::MB_OK | TApplication::MB_ICONSTOP);
}

// A form that frees itself on close and clears its global reference, as every child window does.
TForm* g_child = nullptr;

TForm* newSelfFreeingChild(QWidget* owner) {
    auto* form = new TForm(owner);
    form->setClientSize(300, 200);
    form->setBorderStyle(TForm::bsDialog);
    form->setPosition(TForm::poMainFormCenter);
    form->OnClose = [](QObject*, TForm::TCloseAction& action) {
        action = TForm::caFree;
        g_child = nullptr;
    };
    return form;
}

TEST(TForm, ShowModalRunsANestedLoopUntilCloseWhileTimersTickAndTheOwnerIsBlocked) {
    TForm owner;
    owner.setClientSize(500, 400);
    Application->setMainForm(&owner);
    ASSERT_TRUE(windowwait::activate(&owner));
    owner.move(100, 120);

    g_child = newSelfFreeingChild(&owner);
    QPointer<TForm> child = g_child;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
    ticker.start();

    bool blocked = false;
    QPoint childPos;
    windowwait::whenReady([&] { return child && child->isVisible() && ticks >= 5; },
                          [&] {
                              blocked = QApplication::activeModalWidget() == child.data();
                              childPos = child->pos();
                              child->close();
                          });
    g_child->ShowModal();

    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(g_child, nullptr) << "the close handler clears the global reference";
    // Centred over the main window, which is 500 x 400 at 100,120.
    EXPECT_EQ(childPos, QPoint(100 + (500 - 300) / 2, 120 + (400 - 200) / 2));
    ASSERT_EVENTUALLY(child.isNull(), 5000);
    Application->setMainForm(nullptr);
}

TEST(TForm, ActivationEventFiresWhenShownModallyAndAgainWhenTheChildAboveCloses) {
    TForm owner;
    owner.setClientSize(500, 400);
    Application->setMainForm(&owner);
    ASSERT_TRUE(windowwait::activate(&owner));
    auto* middle = new TForm(&owner);
    middle->setClientSize(300, 200);
    int activations = 0;
    middle->OnActivate = [&activations](QObject*) {
        ++activations;
    };
    middle->OnClose = [](QObject*, TForm::TCloseAction& action) {
        action = TForm::caFree;
    };
    QPointer<TForm> guard = middle;

    int activationsWhileTopOpen = -1;
    windowwait::whenReady([&] { return guard && guard->isVisible(); },
                          [&] {
                              g_child = newSelfFreeingChild(guard);
                              windowwait::whenReady([&] { return g_child && g_child->isVisible(); },
                                                    [&] {
                                                        activationsWhileTopOpen = activations;
                                                        g_child->close();
                                                    });
                              g_child->ShowModal();
                              QTimer::singleShot(0, guard, [&] { guard->close(); });
                          });
    middle->ShowModal();
    EXPECT_EQ(activationsWhileTopOpen, 1) << "activated once when first shown";
    EXPECT_EQ(activations, 2) << "activated again when the window above closed";
    Application->setMainForm(nullptr);
}

TEST(TForm, CloseActionNoneKeepsTheWindowOpen) {
    TForm form;
    form.setClientSize(200, 100);
    form.OnClose = [](QObject*, TForm::TCloseAction& action) {
        action = TForm::caNone;
    };
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    form.OnClose = nullptr;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST(TForm, TransparentColourKeepsOnlyTheChildControlsDrawnAndHit) {
    TForm form;
    form.setClientSize(400, 300);
    auto* panel = new QWidget(&form);
    panel->setGeometry(50, 60, 200, 100);
    auto* button = new QPushButton(&form);
    button->setGeometry(300, 250, 40, 20);
    auto* hidden = new QPushButton(&form);
    hidden->setGeometry(0, 0, 30, 30);
    hidden->hide();
    form.setTransparentColor(4259584);
    form.show();
    EXPECT_EQ(form.visibleRegion(), QRegion(50, 60, 200, 100) + QRegion(300, 250, 40, 20));

    panel->move(60, 60);
    button->hide();
    EXPECT_EQ(form.visibleRegion(), QRegion(60, 60, 200, 100));
    EXPECT_EQ(form.mask(), QRegion(60, 60, 200, 100));

    TForm plain;
    plain.setClientSize(100, 100);
    EXPECT_EQ(plain.visibleRegion(), QRegion(0, 0, 100, 100));
    EXPECT_TRUE(plain.mask().isEmpty());
}

} // namespace
